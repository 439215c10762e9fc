#include "job/Job.h"
#include "support/ContentCheck.h"
#include "support/FakeEncoder.h"
#include "support/ScriptedServices.h"
#include "support/TestMain.h"
#include "tasks/TaskRecord.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace testing;

namespace {
// What a job told its window: the rows' last statuses, the stages shown, how it ended.
struct JobRecord {
    explicit JobRecord(TJob& job, int rows) : statuses(rows, StatusOK) {
        QObject::connect(&job, &TJob::rowStatusChanged,
                         [this](int row, const QString& status) { statuses[row] = status; });
        QObject::connect(&job, &TJob::stageShown, [this](JobStage stage) {
            history << (stage == JobStage::Conversion ? QStringLiteral("converting") : QStringLiteral("joining"));
        });
        QObject::connect(&job, &TJob::barsChanged, [this](const ShownBars& shown) { bars = shown; });
        QObject::connect(&job, &TJob::ended, [this](const JobEnd& end) { ends << end; });
    }
    // The one message of the job's end, or "-" when it ended without one or not once.
    QString message() const {
        return ends.size() == 1 && ends[0].ShowMessage ? ends[0].Outcome.Text : QStringLiteral("-");
    }
    QStringList statuses;
    QStringList history;
    QList<JobEnd> ends;
    ShownBars bars;
};

// A program folder with an encoder, and a work folder with inputs, temp folder and output.
struct Stage {
    enum Kind { Fake, Real, Missing };
    explicit Stage(Kind kind = Fake) : encoder(folder) {
        if (kind == Real)
            folder.linkEncoder();
        if (kind == Missing)
            QFile::remove(folder.path(QStringLiteral("kelto.dll")));
        QDir().mkpath(work.filePath(QStringLiteral("out")));
    }
    // A request for `rows` inputs with the folders Start makes.
    JobRequest request(int rows, const QString& temp = QString()) const {
        JobRequest request;
        for (int i = 0; i < rows; ++i) {
            const QString path = work.filePath(QStringLiteral("in %1.avi").arg(i));
            writeFile(path, "input");
            request.Rows.append({path, 60});
        }
        request.Output = output();
        request.OutputExtension = QStringLiteral(".avi");
        request.EncoderPath = folder.path(QStringLiteral("kelto.dll"));
        request.SizeText = QStringLiteral("320:240");
        request.OptionText = [] {
            return QStringLiteral("-ovc lavc -oac mp3lame");
        };
        const std::optional<JobMessage> refused = PrepareWork(request, temp.isEmpty() ? tempFolder() : temp,
                                                              folder.folder() + QStringLiteral("temp/"), output());
        if (refused)
            qFatal("Start refused the job: %s", qPrintable(refused->Text));
        return request;
    }
    QString output() const { return work.filePath(QStringLiteral("out/joined.avi")); }
    QString tempFolder() const { return work.filePath(QStringLiteral("temp")); }
    QStringList left(const QString& folder) const {
        return QDir(work.filePath(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    ProgramFolder folder;
    FakeEncoder encoder;
    QTemporaryDir work;
};

// Runs `job` until it has reported its end, or for a short while after a close.
void await(TJob& job, const JobRecord& record) {
    QVERIFY(QTest::qWaitFor([&] { return !record.ends.isEmpty() || job.state() == TJob::State::Ended; }, 20000));
    QTest::qWait(20);
}
} // namespace

// The job on its own, without a window: a request in, signals out, files on disk.
class TestJobStages : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }

    // Every way a job of three rows ends: what each row says, the one message, and what is left on
    // disk. The user's earlier output is replaced only by a complete join, keeping its mode, and the
    // job leaves nothing of its own in the temp or output folder.
    void endings_data() {
        QTest::addColumn<QByteArray>("script"); // runs 0 to 2 convert, run 3 joins
        QTest::addColumn<QString>("action");    // "stop" or "close" at the first output of run `at`
        QTest::addColumn<int>("at");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("message"); // its start; "-" for none
        QTest::addColumn<bool>("replaced");
        const QByteArray fatal = "print FATAL: Cannot open file\\n\nexit 1\n";
        const QByteArray hang = "print Pos: 1.0s\\r\nhang\n";
        const QString convert = QStringLiteral("The encoder could not convert");
        const QString join = QStringLiteral("The encoder could not write the output file");
        const QStringList failedJoin(3, StatusFailed);
        dataRow("complete", AllWell, "", 0, QStringList(3, StatusComplete), "The joining is completed successfully.",
                true);
        dataRow("first conversion fails", "[run 0]\n" + fatal + AllWell, "", 0,
                QStringList{StatusFailed, StatusNotConverted, StatusNotConverted}, convert, false);
        dataRow("second conversion crashes", "[run 1]\nprint Pos: 1.0s\\r\ncrash\n" + AllWell, "", 0,
                QStringList{StatusNotJoined, StatusFailed, StatusNotConverted}, convert, false);
        dataRow("conversion without a summary", "[run 2]\nwrite\n" + AllWell, "", 0,
                QStringList{StatusNotJoined, StatusNotJoined, StatusFailed},
                convert + " \"%1\". The encoder did not report a complete output.", false);
        dataRow("join fails", "[run 3]\nwrite partial\n" + fatal + AllWell, "", 0, failedJoin, join, false);
        dataRow("join without a summary", "[run 3]\nwrite\n" + AllWell, "", 0, failedJoin, join, false);
        dataRow("stop converting", "[run 1]\n" + hang + AllWell, "stop", 1,
                QStringList{StatusWaiting, StatusStop, StatusOK}, "The Coversion is canceled.", false);
        dataRow("stop joining", "[run 3]\nwrite partial\n" + hang + AllWell, "stop", 3, QStringList(3, StatusStop),
                "The Joining is canceled.", false);
        dataRow("close converting", "[run 1]\n" + hang + AllWell, "close", 1,
                QStringList{StatusWaiting, StatusConverting, StatusOK}, "-", false);
        dataRow("close joining", "[run 3]\nwrite partial\n" + hang + AllWell, "close", 3, QStringList(3, StatusJoining),
                "-", false);
    }
    void endings() {
        QFETCH(QByteArray, script);
        QFETCH(QString, action);
        QFETCH(int, at);
        QFETCH(QStringList, statuses);
        QFETCH(QString, message);
        QFETCH(bool, replaced);
        Stage stage;
        stage.encoder.script(script);
        writeFile(stage.output(), "the user's earlier output");
        QFile::setPermissions(stage.output(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        TJob job(stage.request(3));
        JobRecord record(job, 3);
        if (!action.isEmpty())
            QObject::connect(&job, &TJob::encoderOutput, &job, [&] {
                if (stage.encoder.runs().size() == at + 1)
                    action == QLatin1String("stop") ? job.Stop() : job.Close();
            });
        job.Start();
        await(job, record);
        QCOMPARE(record.statuses, statuses);
        if (message.contains(QLatin1String("%1")))
            message = message.arg(stage.work.filePath(QStringLiteral("in 2.avi")));
        QVERIFY2(record.message().startsWith(message), qPrintable(record.message()));
        QCOMPARE(record.ends.size(), action == QLatin1String("close") ? 0 : 1);
        const QByteArray output = readFile(stage.output());
        QCOMPARE(output, replaced ? stage.encoder.runs().last().join(QChar(0x1f)).toUtf8()
                                  : QByteArray("the user's earlier output"));
        QCOMPARE(QFile::permissions(stage.output()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(stage.left(QStringLiteral("out")), QStringList{"joined.avi"});
        QCOMPARE(stage.left(QStringLiteral("temp")), QStringList());
        if (replaced)
            QCOMPARE((std::pair{record.bars.currentText, record.bars.totalText}),
                     (std::pair{QStringLiteral("100%"), QStringLiteral("100%")}));
    }

    void encoderMissing() {
        Stage stage(Stage::Missing);
        TJob job(stage.request(2));
        JobRecord record(job, 2);
        job.Start();
        await(job, record);
        QCOMPARE(record.message(), QStringLiteral("Error. Please re-install Tessaly"));
        QCOMPARE(record.ends[0].Outcome.Icon, platform::MsgIcon::None);
        QCOMPARE(record.statuses, (QStringList{StatusFailed, StatusNotConverted}));
        QCOMPARE(stage.left(QStringLiteral("temp")), QStringList());
    }

    // Two jobs at once in one temp folder, as two windows run them: each converts into a folder of its
    // own and joins only its own intermediates.
    void twoJobsShareATempFolder() {
        Stage first;
        Stage second;
        // The last stage made holds the one script both encoders read.
        second.encoder.script(AllWell);
        TJob one(first.request(2));
        TJob two(second.request(2, first.tempFolder()));
        JobRecord a(one, 2), b(two, 2);
        one.Start();
        two.Start();
        await(one, a);
        await(two, b);
        QCOMPARE(a.statuses + b.statuses, QStringList(4, StatusComplete));
        const QStringList firstJoin = QString::fromUtf8(readFile(first.output())).split(QChar(0x1f));
        const QStringList secondJoin = QString::fromUtf8(readFile(second.output())).split(QChar(0x1f));
        QCOMPARE(firstJoin.size(), secondJoin.size());
        QVERIFY(FolderPartOf(firstJoin[0]) != FolderPartOf(secondJoin[0]));
        QCOMPARE(FolderPartOf(firstJoin[0]), FolderPartOf(firstJoin[1]));
        QCOMPARE(first.left(QStringLiteral("temp")), QStringList());
    }

    // The real encoder on two marker clips, one without sound: the output plays both in order.
    void realEncoderJoinsInOrder() {
        Stage stage(Stage::Real);
        QList<MarkerInput> inputs;
        const QStringList clips{QStringLiteral("mpeg4 libmp3lame 25 320x240"), QStringLiteral("wmv2 - 15 176x144")};
        JobRequest request = stage.request(0);
        for (int i = 0; i < clips.size(); ++i) {
            const QString path = stage.work.filePath(QStringLiteral("in %1.avi").arg(i));
            QString error;
            const MarkerClip clip = MarkerClipOf(clips[i]);
            inputs << MakeInput(clip, path, error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            request.Rows.append({path, clip.seconds});
        }
        request.OptionText = [] {
            return QStringLiteral("-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800 -oac mp3lame");
        };
        TJob job(std::move(request));
        JobRecord record(job, 2);
        job.Start();
        await(job, record);
        QCOMPARE(record.message(), QStringLiteral("The joining is completed successfully."));
        const MarkerReading reading = ReadMarkers(stage.output());
        const QString faults = JoinVerdict(reading, inputs);
        QVERIFY2(faults.isEmpty(), qPrintable(faults + QLatin1Char('\n') + reading.describe()));
    }

private:
    static QString FolderPartOf(const QString& path) { return path.section(QLatin1Char('/'), 0, -2); }
};

TESSALY_TEST_MAIN(TestJobStages)
#include "tst_job_stages.moc"

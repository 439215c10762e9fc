#include "job/Job.h"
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
// What a job told its window: the rows' last statuses, the bars, how it ended.
struct JobRecord {
    explicit JobRecord(TJob& job, int rows) : statuses(rows, StatusOK) {
        QObject::connect(&job, &TJob::rowStatusChanged,
                         [this](int row, const QString& status) { statuses[row] = status; });
        QObject::connect(&job, &TJob::barsChanged, [this](const ShownBars& shown) { bars = shown; });
        QObject::connect(&job, &TJob::ended, [this](const JobEnd& end) { ends << end; });
    }
    // The one message of the job's end as "text|title", or "-" when it ended without one or not once.
    QString message() const {
        if (ends.size() != 1 || !ends[0].ShowMessage)
            return QStringLiteral("-");
        return ends[0].Outcome.Text + QLatin1Char('|') + ends[0].Outcome.Title;
    }
    QStringList statuses;
    QList<JobEnd> ends;
    ShownBars bars;
};

// A program folder with an encoder, and a work folder with inputs, temp folder and output.
struct Stage {
    explicit Stage(bool withEncoder = true) : encoder(folder) {
        if (!withEncoder)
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
        request.OptionText = QStringLiteral(" -ovc lavc -lavcopts vcodec=mpeg4 -oac mp3lame -vf scale=320:240");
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

    // Every way a job of three rows ends: what each row says, the one message (failures with the
    // error icon, quoting the encoder's last lines), and what is left on disk. The user's earlier
    // output is replaced only by a complete join, keeping its mode, and the job leaves nothing of its
    // own in the temp or output folder.
    void endings_data() {
        // "script": runs 0 to 2 convert, run 3 joins; "action": "stop" or "close" at the first output
        // of run "at"; "message": "text|title" with <in N> and <out> for the paths, "-" for none.
        testing::columns<QByteArray, QString, int, QStringList, QString, bool>(
            {"script", "action", "at", "statuses", "message", "replaced"});
        const QByteArray fatal = "print FATAL: Cannot open file\\n\nexit 1\n";
        const QByteArray hang = "print Pos: 1.0s\\r\nhang\n";
        const QString lines = QStringLiteral(".\n\nThe encoder's last lines:\n");
        const QString unreported = QStringLiteral(". The encoder did not report a complete output.|Tessaly");
        const QString join = QStringLiteral("The encoder could not write the output file \"<out>\"");
        const QStringList failedJoin(3, StatusFailed);
        dataRow("complete", AllWell, "", 0, QStringList(3, StatusComplete),
                "The joining is completed successfully.|Complete", true);
        dataRow("first conversion fails", "[run 0]\n" + fatal + AllWell, "", 0,
                QStringList{StatusFailed, StatusNotConverted, StatusNotConverted},
                "The encoder could not convert \"<in 0>\"" + lines + "FATAL: Cannot open file|Tessaly", false);
        dataRow("second conversion crashes", "[run 1]\nprint Pos: 1.0s\\r\ncrash\n" + AllWell, "", 0,
                QStringList{StatusNotJoined, StatusFailed, StatusNotConverted},
                "The encoder could not convert \"<in 1>\"" + lines + "Pos: 1.0s|Tessaly", false);
        dataRow("conversion without a summary", "[run 2]\nwrite\n" + AllWell, "", 0,
                QStringList{StatusNotJoined, StatusNotJoined, StatusFailed},
                "The encoder could not convert \"<in 2>\"" + unreported, false);
        dataRow("join fails", "[run 3]\nwrite partial\n" + fatal + AllWell, "", 0, failedJoin,
                join + lines + "FATAL: Cannot open file|Tessaly", false);
        dataRow("join without a summary", "[run 3]\nwrite\n" + AllWell, "", 0, failedJoin, join + unreported, false);
        dataRow("stop converting", "[run 1]\n" + hang + AllWell, "stop", 1,
                QStringList{StatusWaiting, StatusStop, StatusOK}, "The Coversion is canceled.|Cancel", false);
        dataRow("stop joining", "[run 3]\nwrite partial\n" + hang + AllWell, "stop", 3, QStringList(3, StatusStop),
                "The Joining is canceled.|Cancel", false);
        dataRow("close converting", "[run 1]\n" + hang + AllWell, "close", 1,
                QStringList{StatusWaiting, StatusConverting, StatusOK}, "-", false);
        dataRow("close joining", "[run 3]\nwrite partial\n" + hang + AllWell, "close", 3, QStringList(3, StatusJoining),
                "-", false);
    }
    void endings() {
        QFETCH(QByteArray, script);
        QFETCH(QString, action);
        QFETCH(int, at);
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
        QTEST(record.statuses, "statuses");
        for (int i = 0; i < 3; ++i)
            message.replace(QStringLiteral("<in %1>").arg(i), stage.work.filePath(QStringLiteral("in %1.avi").arg(i)));
        QCOMPARE(record.message(), message.replace(QStringLiteral("<out>"), stage.output()));
        QCOMPARE(record.ends.size(), action == QLatin1String("close") ? 0 : 1);
        if (!record.ends.isEmpty())
            QCOMPARE(record.ends[0].Outcome.Icon, message.endsWith(QLatin1String("|Tessaly"))
                                                      ? platform::MsgIcon::Error
                                                      : platform::MsgIcon::Information);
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
        Stage stage(false);
        TJob job(stage.request(2));
        JobRecord record(job, 2);
        job.Start();
        await(job, record);
        QCOMPARE(record.message(), QStringLiteral("Error. Please re-install Tessaly|Tessaly"));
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

private:
    static QString FolderPartOf(const QString& path) { return path.section(QLatin1Char('/'), 0, -2); }
};

TESSALY_TEST_MAIN(TestJobStages)
#include "tst_job_stages.moc"

#include "job/Job.h"
#include "support/ContentCheck.h"
#include "support/FakeEncoder.h"
#include "support/ScriptedServices.h"
#include "support/TestMain.h"
#include "tasks/TaskRecord.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testing;

namespace {
// What a job told its window: the rows' last statuses, the stages shown, the messages, the last bars.
struct JobRecord {
    explicit JobRecord(TJob& job, int rows) : statuses(rows) {
        QObject::connect(&job, &TJob::rowStatusChanged, [this](int row, const QString& status) {
            statuses[row] = status;
            history << QStringLiteral("%1 %2").arg(row).arg(status);
        });
        QObject::connect(&job, &TJob::stageShown, [this](JobStage stage) {
            history << (stage == JobStage::Conversion ? QStringLiteral("converting") : QStringLiteral("joining"));
        });
        QObject::connect(&job, &TJob::stageEnded, [this] { history << QStringLiteral("ended"); });
        QObject::connect(&job, &TJob::messageShown, [this](const JobMessage& message) { messages << message.Text; });
        QObject::connect(&job, &TJob::barsChanged, [this](const ShownBars& shown) { bars = shown; });
    }
    QStringList statuses;
    QStringList history;
    QStringList messages;
    ShownBars bars;
};
} // namespace

// The job on its own, without a window: a request in, signals out, files on disk.
class TestJobStages : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }

    // Whole jobs with the scripted stand-in encoder: what each outcome reports and leaves behind.
    void outcomes_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("output");
        QTest::newRow("complete") << AllWell << QStringList{StatusComplete, StatusComplete}
                                  << "The joining is completed successfully." << true;
        QTest::newRow("second conversion fails")
            << QByteArray("[run 1]\nexit 1\n") + AllWell << QStringList{StatusWaiting, StatusFailed}
            << "The encoder could not convert" << false;
        QTest::newRow("join without sound")
            << QByteArray("[run 2]\nwrite\nsummary 60 none\n") + AllWell << QStringList{StatusFailed, StatusFailed}
            << "The encoder could not write the output file" << false;
    }
    void outcomes() {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, statuses);
        QFETCH(QString, message);
        QFETCH(bool, output);
        Stage stage;
        stage.encoder.script(script);
        TJob job(stage.request(2));
        JobRecord record(job, 2);
        job.Run();
        QCOMPARE(record.statuses, statuses);
        QCOMPARE(record.messages.size(), 1);
        QVERIFY2(record.messages.first().startsWith(message), qPrintable(record.messages.first()));
        QCOMPARE(QFileInfo::exists(stage.output()), output);
        QCOMPARE(record.history.first(), QStringLiteral("converting"));
        QCOMPARE(record.history.last(), QStringLiteral("ended"));
        QCOMPARE(record.history.contains(QStringLiteral("joining")), statuses.first() != StatusWaiting);
        if (output)
            QCOMPARE((std::pair{record.bars.currentText, record.bars.totalText}),
                     (std::pair{QStringLiteral("100%"), QStringLiteral("100%")}));
        QCOMPARE(stage.temp().entryList(QDir::Files), QStringList());
        QCOMPARE(job.state(), TJob::State::Idle);
    }

    // Stop and a closing window while the encoder runs: the rows say "Stop", nothing is left behind,
    // and a closing window hears no message.
    void stopping_data() {
        QTest::addColumn<int>("run");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("stop converting") << 1 << false << QStringList{"The Coversion is canceled."}
                                         << QStringList{StatusWaiting, StatusStop};
        QTest::newRow("stop joining") << 2 << false << QStringList{"The Joining is canceled."}
                                      << QStringList{StatusStop, StatusStop};
        QTest::newRow("window closes") << 1 << true << QStringList() << QStringList{StatusWaiting, StatusStop};
    }
    void stopping() {
        QFETCH(int, run);
        QFETCH(bool, closing);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, statuses);
        Stage stage;
        stage.encoder.script(QStringLiteral("[run %1]\nprint Pos: 1.0s\\r\nhang\n").arg(run).toUtf8() + AllWell);
        TJob job(stage.request(2));
        JobRecord record(job, 2);
        QObject::connect(&job, &TJob::encoderOutput, &job, [&] {
            if (stage.encoder.runs().size() == run + 1)
                QTimer::singleShot(0, &job, [&] { closing ? job.RequestClose() : job.Stop(); });
        });
        job.Run();
        QCOMPARE(record.statuses, statuses);
        QCOMPARE(record.messages, messages);
        QCOMPARE(job.closeRequested(), closing);
        QVERIFY(!QFileInfo::exists(stage.output()));
        // Nor the joining run's hidden working file.
        QCOMPARE(QDir(stage.work.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(stage.temp().entryList(QDir::Files), QStringList());
    }

    // A temp folder that cannot be made ends the job before any run, with a message naming both.
    void unusableTempFolder() {
        Stage stage;
        stage.encoder.script(AllWell);
        JobRequest request = stage.request(2);
        writeFile(stage.work.filePath(QStringLiteral("file")), "x");
        request.TempFolderText = stage.work.filePath(QStringLiteral("file/temp"));
        request.ProgramFolder = stage.work.filePath(QStringLiteral("file/"));
        // That program folder cannot be written, so the user's cache is the fallback: unusable too.
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(stage.work.filePath(QStringLiteral("file/cache"))));
        const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", cache); });
        TJob job(request);
        JobRecord record(job, 2);
        job.Run();
        QCOMPARE(stage.encoder.runs().size(), 0);
        QCOMPARE(record.messages.size(), 1);
        QVERIFY(record.messages.first().startsWith(QStringLiteral("Neither the temp folder")));
        QCOMPARE(record.history, (QStringList{QStringLiteral("converting"), QStringLiteral("ended")}));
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
        request.OptionText = QStringLiteral("-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800 -oac mp3lame");
        TJob job(request);
        JobRecord record(job, 2);
        job.Run();
        QCOMPARE(record.messages, QStringList{QStringLiteral("The joining is completed successfully.")});
        const MarkerReading reading = ReadMarkers(stage.output());
        const QString faults = JoinVerdict(reading, inputs);
        QVERIFY2(faults.isEmpty(), qPrintable(faults + QLatin1Char('\n') + reading.describe()));
    }

private:
    // A program folder with an encoder, and a work folder with inputs, temp folder and output.
    struct Stage {
        enum Kind { Fake, Real };
        explicit Stage(Kind kind = Fake) : encoder(folder) {
            if (kind == Real)
                folder.linkEncoder();
        }
        JobRequest request(int rows) const {
            JobRequest request;
            for (int i = 0; i < rows; ++i) {
                const QString path = work.filePath(QStringLiteral("in %1.avi").arg(i));
                writeFile(path, "input");
                request.Rows.append({path, 60});
            }
            request.TempFolderText = work.filePath(QStringLiteral("temp"));
            request.ProgramFolder = folder.folder();
            request.Output = output();
            request.OutputExtension = QStringLiteral(".avi");
            request.EncoderPath = folder.path(QStringLiteral("kelto.dll"));
            request.SizeText = QStringLiteral("320:240");
            request.OptionText = QStringLiteral("-ovc lavc -oac mp3lame");
            return request;
        }
        QString output() const { return work.filePath(QStringLiteral("joined.avi")); }
        QDir temp() const { return QDir(work.filePath(QStringLiteral("temp"))); }

        ProgramFolder folder;
        FakeEncoder encoder;
        QTemporaryDir work;
    };
};

TESSALY_TEST_MAIN(TestJobStages)
#include "tst_job_stages.moc"

#include "job/Job.h"
#include "support/ContentCheck.h"
#include "support/MediaInfoTool.h"
#include "support/ScriptedServices.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

using namespace testing;

// Whole jobs with the real encoder and the shipped profiles, on marker clips of different formats,
// frame rates and frame sizes (one without sound) made here with ffmpeg; what the joined output shows
// and sounds is checked flash by flash and beep by beep.
class TestJobEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        const QList<std::pair<const char*, const char*>> clips{
            {"first clip.mp4", "mpeg4 aac 25 320x240"},
            {"zweite \"Größe\".avi", "mpeg4 libmp3lame 30 640x360"},
            {"third.mpg", "mpeg1video mp2 25 352x288"},
            {"fourth.wmv", "wmv2 - 15 176x144"},
        };
        for (const auto& [name, text] : clips) {
            const QString path = m_clips.filePath(QString::fromUtf8(name));
            QString error;
            m_inputs << MakeInput(MarkerClipOf(QString::fromLatin1(text)), path, error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            m_paths << path;
        }
    }
    void init() { scripted().reset(); }

    void joinClipsOfFourFormats_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        dataRow("MPEG-4", "AVI MPEG-4 (general use)", "MPEG-4 Visual", "MPEG Audio");
        dataRow("Motion JPEG", "Motion JPEG AVI (for editing)", "JPEG", "PCM");
    }
    void joinClipsOfFourFormats() {
        QFETCH(QString, profile);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        Window w(Window::Real);
        w.selectProfile(profile);
        for (const QString& path : m_paths)
            w.main->AddTaskFile(path);
        QCOMPARE(w.list()->topLevelItemCount(), 4);
        const QString output = w.work(QStringLiteral("out/joined \"all\" ñ.avi"));
        w.output()->setText(output);
        w.runJob();

        QCOMPARE(OneMessage(), QStringLiteral("The joining is completed successfully.|Complete"));
        QCOMPARE(w.statuses(), QStringList(4, StatusComplete));
        QVERIFY(w.idle());
        QCOMPARE(w.leftInTemp(), QStringList());
        QCOMPARE(MediaInfoText(output, QStringLiteral("General;%Format%")), QStringLiteral("AVI"));
        QCOMPARE(MediaInfoText(output, QStringLiteral("Video;%Format%")), video);
        QCOMPARE(MediaInfoText(output, QStringLiteral("Audio;%Format%")), audio);
        const QString verdict = JoinVerdict(ReadMarkers(output), m_inputs);
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
    }

    // Stop during each stage: the rows say where it stopped, nothing is left in the temp folder, and an
    // earlier output the user agreed to replace is kept byte for byte.
    void stoppedJob_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("statuses");
        dataRow("converting", 2, StatusConverting, "The Coversion is canceled.",
                QStringList{StatusWaiting, StatusWaiting, StatusStop, StatusOK});
        dataRow("joining", 0, StatusJoining, "The Joining is canceled.", QStringList(4, StatusStop));
    }
    void stoppedJob() {
        QFETCH(int, row);
        QFETCH(QString, stage);
        QFETCH(QString, message);
        QFETCH(QStringList, statuses);
        Window w(Window::Real);
        w.selectProfile(QStringLiteral("AVI MPEG-4 (general use)"));
        for (const QString& path : m_paths)
            w.main->AddTaskFile(path);
        const QString output = w.output()->text();
        const QByteArray earlier("the user's earlier output");
        writeFile(output, earlier);
        scripted().answerNext(platform::Yes);
        w.whenOutput(row, stage, [&] { w.button("tbtnStop")->click(); });
        w.runJob();
        QCOMPARE(w.statuses(), statuses);
        QCOMPARE(scripted().messages.size(), 2);
        QCOMPARE(scripted().messages[1].text, message);
        QCOMPARE(w.leftInTemp(), QStringList());
        QCOMPARE(readFile(output), earlier);
        QCOMPARE(w.leftInOutput(), QStringList{"movie.avi"});
        QVERIFY(w.idle());
    }

    // The second input is damaged after it was added: its row fails, the message quotes the encoder's
    // reason, and nothing is joined.
    void brokenInput() {
        Window w(Window::Real);
        w.selectProfile(QStringLiteral("AVI MPEG-4 (general use)"));
        const QString broken = w.work(QStringLiteral("broken.avi"));
        QVERIFY(QFile::copy(m_paths[1], broken));
        w.main->AddTaskFile(m_paths[0]);
        w.main->AddTaskFile(broken);
        w.main->AddTaskFile(m_paths[2]);
        QCOMPARE(w.list()->topLevelItemCount(), 3);
        QByteArray noise(20000, '\0');
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 251);
        testing::writeFile(broken, noise);
        w.runJob();
        QCOMPARE(w.statuses(), (QStringList{StatusNotJoined, StatusFailed, StatusNotConverted}));
        QCOMPARE(scripted().messages.size(), 1);
        const QString text = scripted().messages[0].text;
        QVERIFY2(text.contains(QLatin1Char('"') + broken + QLatin1Char('"')), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Error: ")), qPrintable(text));
        QCOMPARE(w.leftInTemp(), QStringList());
        QVERIFY(!QFileInfo::exists(w.output()->text()));
        QVERIFY(w.idle());
    }

private:
    QTemporaryDir m_clips{QDir::tempPath() + QStringLiteral("/tessaly clips é XXXXXX")};
    QStringList m_paths;
    QList<MarkerInput> m_inputs;
};

TESSALY_TEST_MAIN(TestJobEndToEnd)
#include "tst_job_e2e.moc"

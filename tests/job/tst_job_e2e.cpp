#include "job/Job.h"
#include "support/ContentCheck.h"
#include "support/MediaInfoTool.h"
#include "support/ScriptedServices.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QComboBox>
#include <QTest>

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
        testing::columns<QString, QString, QString>({"profile", "video", "audio"});
        dataRow("MPEG-4", "AVI MPEG-4 (general use)", "MPEG-4 Visual", "MPEG Audio");
        dataRow("Motion JPEG", "Motion JPEG AVI (for editing)", "JPEG", "PCM");
    }
    void joinClipsOfFourFormats() {
        QFETCH(QString, profile);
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
        QTEST(MediaInfoText(output, QStringLiteral("Video;%Format%")), "video");
        QTEST(MediaInfoText(output, QStringLiteral("Audio;%Format%")), "audio");
        const QString verdict = JoinVerdict(ReadMarkers(output), m_inputs);
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
    }

private:
    QTemporaryDir m_clips{QDir::tempPath() + QStringLiteral("/tessaly clips é XXXXXX")};
    QStringList m_paths;
    QList<MarkerInput> m_inputs;
};

TESSALY_TEST_MAIN(TestJobEndToEnd)
#include "tst_job_e2e.moc"

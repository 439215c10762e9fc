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

// A whole job with the real encoder and a shipped profile, on marker clips of different formats, frame
// rates and frame sizes (one without sound) made here with ffmpeg; what the joined output shows and
// sounds is checked flash by flash and beep by beep. Every other profile's output is
// tst_profile_encoding's.
class TestJobEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        for (const auto& [name, text] : {std::pair{"first clip.mp4", "mpeg4 aac 25 320x240"},
                                         {"zweite \"Größe\".avi", "mpeg4 libmp3lame 30 640x360"},
                                         {"third.mpg", "mpeg1video mp2 25 352x288"},
                                         {"fourth.wmv", "wmv2 - 15 176x144"}}) {
            const QString path = m_clips.filePath(QString::fromUtf8(name));
            QString error;
            m_inputs << MakeInput(MarkerClipOf(QString::fromLatin1(text)), path, error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            m_paths << path;
        }
    }
    void init() { scripted().reset(); }

    // Joined whole, or stopped while the real encoder joins: then the user's earlier output stays
    // byte for byte and neither kelto nor its ffmpeg runs on.
    void joinClipsOfFourFormats_data() {
        testing::columns<bool>({"stop"});
        dataRow("joined", false);
        dataRow("stopped while joining", true);
    }
    void joinClipsOfFourFormats() {
        QFETCH(bool, stop);
        Window w(Window::Real);
        w.selectProfile(QStringLiteral("AVI MPEG-4 (general use)"));
        for (const QString& path : m_paths)
            w.main->AddTaskFile(path);
        QCOMPARE(w.list()->topLevelItemCount(), 4);
        const QString output = w.work(QStringLiteral("out/joined \"all\" ñ.avi"));
        w.output()->setText(output);
        const QByteArray earlier("the user's earlier output");
        if (stop) {
            writeFile(output, earlier);
            scripted().answerNext(platform::Yes);
            w.whenOutput(0, StatusJoining, [&] { w.button("tbtnStop")->click(); });
        }
        w.runJob();

        QVERIFY(w.idle());
        QCOMPARE(w.leftInTemp(), QStringList());
        if (stop) {
            QCOMPARE(scripted().messages.last().text, QStringLiteral("The Joining is canceled."));
            QCOMPARE(w.statuses(), QStringList(4, StatusStop));
            QCOMPARE(readFile(output), earlier);
            QCOMPARE(w.leftInOutput(), QStringList{"joined \"all\" ñ.avi"});
            QTRY_COMPARE(processesMentioning(w.work(QString())), QStringList());
            return;
        }
        QCOMPARE(OneMessage(), QStringLiteral("The joining is completed successfully.|Complete"));
        QCOMPARE(w.statuses(), QStringList(4, StatusComplete));
        QCOMPARE(MediaInfoText(output, QStringLiteral("General;%Format%")), QStringLiteral("AVI"));
        QCOMPARE(MediaInfoText(output, QStringLiteral("Video;%Format%")), QStringLiteral("MPEG-4 Visual"));
        QCOMPARE(MediaInfoText(output, QStringLiteral("Audio;%Format%")), QStringLiteral("MPEG Audio"));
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

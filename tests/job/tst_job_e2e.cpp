#include "JobWindow.h"
#include "job/Job.h"
#include "support/MediaInfoTool.h"
#include "support/ScriptedServices.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QProcess>
#include <QTest>
#include <QToolButton>

using testing::JobWindow;
using testing::MediaInfoText;
using testing::scripted;

namespace {
struct Clip {
    const char* name;
    QStringList video; // lavfi source and encoder options
    double seconds;
};
} // namespace

// Whole jobs with the real encoder and the shipped profiles, on clips of different formats and frame
// sizes made here with ffmpeg.
class TestJobEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        const QList<Clip> clips{
            {"first clip.mp4",
             {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i",
              "sine=frequency=440:sample_rate=44100", "-c:v", "mpeg4", "-c:a", "aac"},
             1.5},
            {"zweite \"Größe\".avi",
             {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-f", "lavfi", "-i",
              "sine=frequency=660:sample_rate=48000", "-c:v", "mpeg4", "-c:a", "libmp3lame"},
             1.2},
            {"third.mpg",
             {"-f", "lavfi", "-i", "smptebars=size=352x288:rate=25", "-f", "lavfi", "-i",
              "sine=frequency=330:sample_rate=44100", "-c:v", "mpeg1video", "-c:a", "mp2"},
             1.0},
            {"fourth.wmv",
             {"-f", "lavfi", "-i", "rgbtestsrc=size=176x144:rate=15", "-f", "lavfi", "-i",
              "sine=frequency=880:sample_rate=22050", "-c:v", "wmv2", "-c:a", "wmav2"},
             1.0},
        };
        for (const Clip& clip : clips) {
            const QString path = m_clips.filePath(QString::fromUtf8(clip.name));
            QStringList arguments{"-v", "error", "-y"};
            arguments << clip.video << "-t" << QString::number(clip.seconds) << path;
            QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"), arguments), 0);
            m_paths << path;
        }
    }
    void init() { scripted().reset(); }

    void joinClipsOfFourFormats_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::newRow("MPEG-4") << "AVI MPEG-4 (general use)"
                                << "MPEG-4 Visual"
                                << "MPEG Audio";
        QTest::newRow("Motion JPEG") << "Motion JPEG AVI (for editing)"
                                     << "JPEG"
                                     << "PCM";
    }
    void joinClipsOfFourFormats() {
        QFETCH(QString, profile);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        JobWindow w(JobWindow::Real);
        selectProfile(w, profile);
        double inputs = 0;
        for (const QString& path : m_paths) {
            w.main->AddTaskFile(path);
            inputs += MediaInfoText(path, QStringLiteral("General;%Duration%")).toDouble() / 1000;
        }
        QCOMPARE(w.main->ltvTask->topLevelItemCount(), 4);
        const QString output = w.work(QStringLiteral("out/joined \"all\" ñ.avi"));
        w.main->edtOutputFile->setText(output);
        w.main->tbtnStartClick();

        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, QStringLiteral("The joining is completed successfully."));
        QCOMPARE(w.statuses(), QStringList(4, StatusComplete));
        QVERIFY(w.idle());
        QCOMPARE(QDir(w.work(QStringLiteral("temp dir"))).entryList(QDir::Files), QStringList());
        QCOMPARE(MediaInfoText(output, QStringLiteral("General;%Format%")), QStringLiteral("AVI"));
        QCOMPARE(MediaInfoText(output, QStringLiteral("Video;%Format%")), video);
        QCOMPARE(MediaInfoText(output, QStringLiteral("Audio;%Format%")), audio);
        const double joined = MediaInfoText(output, QStringLiteral("General;%Duration%")).toDouble() / 1000;
        QVERIFY2(std::abs(joined - inputs) <= 0.05 * inputs,
                 qPrintable(QStringLiteral("joined %1 s, inputs %2 s").arg(joined).arg(inputs)));
    }

    void stoppedJob() {
        JobWindow w(JobWindow::Real);
        selectProfile(w, QStringLiteral("AVI MPEG-4 (general use)"));
        for (const QString& path : m_paths)
            w.main->AddTaskFile(path);
        w.whenOutput(2, StatusConverting, [&] { w.main->tbtnStop->click(); });
        w.main->tbtnStartClick();
        QCOMPARE(w.statuses(), (QStringList{StatusWaiting, StatusWaiting, StatusStop, StatusOK}));
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, QStringLiteral("The Coversion is canceled."));
        QCOMPARE(QDir(w.work(QStringLiteral("temp dir"))).entryList(QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(w.main->edtOutputFile->text()));
        QVERIFY(w.idle());
    }

    // The second input is damaged after it was added: its row fails, the message quotes the encoder,
    // and nothing is joined.
    void brokenInput() {
        JobWindow w(JobWindow::Real);
        selectProfile(w, QStringLiteral("AVI MPEG-4 (general use)"));
        const QString broken = w.work(QStringLiteral("broken.avi"));
        QVERIFY(QFile::copy(m_paths[1], broken));
        w.main->AddTaskFile(m_paths[0]);
        w.main->AddTaskFile(broken);
        w.main->AddTaskFile(m_paths[2]);
        QCOMPARE(w.main->ltvTask->topLevelItemCount(), 3);
        QByteArray noise(20000, '\0');
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 251);
        testing::writeFile(broken, noise);
        w.main->tbtnStartClick();
        QCOMPARE(w.statuses(), (QStringList{StatusWaiting, StatusFailed, StatusOK}));
        QCOMPARE(scripted().messages.size(), 1);
        const QString text = scripted().messages[0].text;
        QVERIFY2(text.contains(QLatin1Char('"') + broken + QLatin1Char('"')), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Exiting...")), qPrintable(text));
        QCOMPARE(QDir(w.work(QStringLiteral("temp dir"))).entryList(QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(w.main->edtOutputFile->text()));
        QVERIFY(w.idle());
    }

private:
    static void selectProfile(JobWindow& w, const QString& name) {
        const int index = w.main->cmbProfile->findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        w.main->cmbProfile->setCurrentIndex(index);
        w.main->cmbProfileChange();
        QCOMPARE(w.main->opSettingForm->OutputExtension, QStringLiteral(".avi"));
    }

    QTemporaryDir m_clips{QDir::tempPath() + QStringLiteral("/tessaly clips é XXXXXX")};
    QStringList m_paths;
};

TESSALY_TEST_MAIN(TestJobEndToEnd)
#include "tst_job_e2e.moc"

#include "app/Forms.h"
#include "app/Main.h"
#include "job/EncoderCommand.h"
#include "support/ContentCheck.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace testing;

namespace {
const char* const Profile = "AVI MPEG-4 (general use)";

// Runs the encoder; returns an empty text, or its exit and last lines when it failed.
QString encode(const QString& encoder, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(encoder, arguments);
    const bool finished = process.waitForFinished(180000);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    const QList<QByteArray> lines = process.readAll().trimmed().split('\n');
    return QStringLiteral("%1 exited with %2: %3")
        .arg(encoder)
        .arg(finished ? process.exitCode() : -1)
        .arg(QString::fromUtf8(lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(" | ")));
}
} // namespace

// Inputs people have (the containers of the supported extensions with the codecs found in them, frame
// rates from 15 to 60, wide and portrait pictures, and odd timings), each converted and joined by the
// real encoder with the commands the job gives it, and the joined output checked for every flash and
// beep of its inputs. Clips last 1.3 s (one flash each) unless their row says otherwise.
class TestInputs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_work.isValid());
        m_folder.copyShippedProfiles();
        m_folder.linkEncoder();
        // The option text of a shipped profile, as Start reads it.
        TForms forms = CreateForms(m_folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        const int index = profileBox(main)->findText(QString::fromLatin1(Profile));
        QVERIFY(index >= 0);
        profileBox(main)->setCurrentIndex(index);
        main.cmbProfileChange();
        // Its smallest frame, 320 x 240: a 4:3 frame, so wide and portrait inputs must come out between bars.
        control<QComboBox>(*forms.opSettingForm, "cmbVideoSize")->setCurrentIndex(0);
        m_options = main.BuildEncoderOptions(main.ProfilePath());
        QVERIFY(m_options.contains(QLatin1String("scale=320:240")));
        QVERIFY(!m_options.trimmed().isEmpty());
    }

    void joinInputs_data() {
        QTest::addColumn<QStringList>("clips");
        // What each junction adds up over a list as long as users make: a phone's dozen clips, whose AAC
        // pads the end of each clip's sound by 8 ms.
        QStringList phone;
        for (int i = 1; i <= 12; ++i)
            phone << QStringLiteral("VID_%1.mp4 libx264 aac 30 320x240 seconds=1.4 -preset ultrafast").arg(i);
        dataRow("A dozen clips of one phone", phone);
        dataRow("AVI, MPEG-4 family",
                QStringList{"divx.avi mpeg4/DIVX libmp3lame 25 320x240", "xvid.avi mpeg4/XVID ac3 30000/1001 640x360",
                            "msmpeg4v2.avi msmpeg4v2 pcm_s16le 15 320x240", "msmpeg4v3.avi msmpeg4 mp2 30 360x640",
                            "flv1.avi flv libmp3lame 24 320x240"});
        dataRow("AVI, other codecs", QStringList{"h263.avi h263 - 30000/1001 352x288",
                                                 "mjpeg.avi mjpeg pcm_s16le 24 320x240 -pix_fmt yuvj420p",
                                                 "vp8.avi libvpx libmp3lame 50 640x360 -deadline realtime -cpu-used 8",
                                                 "h264.avi libx264 libmp3lame 60 320x240 -preset ultrafast"});
        dataRow("MP4 and MOV",
                QStringList{"h264.mp4 libx264 aac 30000/1001 640x360 -preset ultrafast",
                            "hevc.mp4 libx265/hvc1 aac 25 360x640 -preset ultrafast -x265-params log-level=error",
                            "vp9.mp4 libvpx-vp9 libopus 30 320x240 -deadline realtime -cpu-used 8",
                            "vorbis.mp4 mpeg4 libvorbis 24 320x240",
                            "h264.mov libx264 pcm_s16le 60 360x640 -preset ultrafast",
                            "mjpeg.mov mjpeg - 15 320x240 -pix_fmt yuvj420p"});
        dataRow("MPEG program streams",
                QStringList{"mpeg1.mpg mpeg1video mp2 25 352x288", "mpeg2.mpeg mpeg2video mp2 30000/1001 640x360",
                            "dvd.vob mpeg2video ac3 25 320x240", "mpeg2-fifty.mpg mpeg2video - 50 320x240",
                            "mpeg1.mpeg mpeg1video mp2 24 320x240"});
        dataRow("Windows Media", QStringList{"wmv1.wmv wmv1 wmav1 15 320x240", "wmv2.wmv wmv2 wmav2 30 640x360",
                                             "msmpeg4.asf msmpeg4 wmav2 25 320x240", "wmv2.asf wmv2 - 24 320x240",
                                             "mpeg4.asf mpeg4 libmp3lame 60 360x640"});
        // Phones and screen recorders: sound that outlasts the picture or ends first; one picture with its
        // sound; WMA sound that starts before the picture.
        dataRow("Odd timings",
                QStringList{"held.mp4 libx264 aac 30 320x240 seconds=1.5 sound=3 -preset ultrafast",
                            "short-sound.mkv mpeg4 aac 25 320x240 seconds=2.5 sound=1.3",
                            "one-picture.avi mpeg4 libmp3lame 25 320x240 seconds=0.04",
                            "ahead.wmv wmv2 wmav2 25 320x240 lead=0.046", "after.mov mpeg4 pcm_s16le 30 320x240"});
    }
    void joinInputs() {
        QFETCH(QStringList, clips);
        const QString job = m_work.filePath(QString::fromLatin1(QTest::currentDataTag()));
        const QString temp = job + QStringLiteral("/temp/");
        QVERIFY(QDir().mkpath(temp));
        const QString encoder = m_folder.path(QStringLiteral("kelto.dll"));
        // Each clip made, read and converted on a thread of its own, as the cores allow.
        QStringList intermediates;
        std::vector<std::future<std::pair<MarkerInput, QString>>> prepared;
        for (const QString& text : clips) {
            intermediates << IntermediatePath(temp, int(intermediates.size()));
            prepared.push_back(std::async(std::launch::async, [=, options = m_options] {
                const QString input = job + QLatin1Char('/') + text.section(QLatin1Char(' '), 0, 0);
                MarkerClip clip = MarkerClipOf(text.section(QLatin1Char(' '), 1));
                if (!text.contains(QLatin1String("seconds=")))
                    clip.seconds = 1.3;
                QString error;
                const MarkerInput made = MakeInput(clip, input, error);
                if (error.isEmpty())
                    error = encode(encoder, ConversionCommand(input, intermediates.last(), options,
                                                              int(intermediates.size() - 1), int(clips.size()))
                                                .arguments);
                return std::pair{made, error.isEmpty() ? error : input + QStringLiteral(": ") + error};
            }));
        }
        QList<MarkerInput> inputs;
        for (auto& clip : prepared) {
            const auto [input, error] = clip.get();
            QVERIFY2(error.isEmpty(), qPrintable(error));
            inputs << input;
        }
        const QString output = job + QStringLiteral("/joined.avi");
        const QString failure = encode(encoder, JoiningCommand(intermediates, output, m_options).arguments);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const MarkerReading joined = ReadMarkers(output);
        const QString verdict = JoinVerdict(joined, inputs);
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
        qInfo("%s", qPrintable(joined.describe()));
    }

private:
    ProgramFolder m_folder;
    QTemporaryDir m_work{QDir::tempPath() + QStringLiteral("/tessaly inputs XXXXXX")};
    QString m_options;
};

TESSALY_TEST_MAIN(TestInputs)
#include "tst_inputs.moc"

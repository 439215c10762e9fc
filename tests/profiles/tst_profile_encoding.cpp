// Every shipped profile through the real encoder, at its preselected choices and with each choice of
// each section that changes what kelto does varied alone: every codec, MP3 mode, sample rate, channel
// choice, aspect and shape of frame. Bitrates and qualities, numbers ffmpeg takes as they are, keep
// the profile's choice. The commands are the program's own: the conversion and joining commands
// around the option builder reading the Output Settings dialog. Two marker clips of different formats
// (the second in 4:4:4 pixels, which players refuse) are converted once per form of pictures; every join
// must show each flash, sound each beep in step, show its frame at the shape asked for, and be written
// in the container and codecs its profile names. Each shape of frame is tried at its smallest size,
// every other choice at the profile's smallest size.
#include "app/Forms.h"
#include "app/Main.h"
#include "job/EncoderCommand.h"
#include "prefs/IniFile.h"
#include "profiles/OptionBuilder.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileSections.h"
#include "support/ContentCheck.h"
#include "support/MediaInfoTool.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace testing;

namespace {
// MediaInfo's names for what a profile asks for: the container of each Type, the format of each
// video codec value, and the format of each audio codec value or of the captions "MP3" and "PCM".
const QHash<QString, QString> Containers = {
    {"avi", "AVI"},      {"mpg", "MPEG-PS"}, {"mp4", "MPEG-4"},
    {"mkv", "Matroska"}, {"webm", "WebM"},   {"wmv", "Windows Media"},
};
const QHash<QString, QString> VideoFormats = {
    {"mpeg4", "MPEG-4 Visual"},
    {"msmpeg4v2", "MPEG-4 Visual"},
    {"msmpeg4", "MPEG-4 Visual"},
    {"mjpeg", "JPEG"},
    {"ffv1", "FFV1"},
    {"libx264", "AVC"},
    {"libx265", "HEVC"},
    {"libvpx-vp9", "VP9"},
    {"mpeg2video", "MPEG Video"},
    {"wmv2", "WMV2"},
};
const QHash<QString, QString> AudioFormats = {
    {"MP3", "MPEG Audio"}, {"PCM", "PCM"},      {"mp2", "MPEG Audio"}, {"aac", "AAC"},
    {"ac3", "AC-3"},       {"libopus", "Opus"}, {"wmav2", "WMA"},
};

// Width and height of size choice `position` of `profile`.
QSize sizeOf(const TIniFile& profile, int position) {
    const QStringList size =
        LookUpProfileValue(profile, ProfileSetting::VideoSize, position, QString()).split(QLatin1Char(':'));
    return {size.value(0).toInt(), size.value(1).toInt()};
}

int area(const QSize& size) {
    return size.width() * size.height();
}

// The shape of a frame size, its width over its height to two places (854 x 480 is 16:9).
QString shapeOf(const QSize& size) {
    return QString::number(double(size.width()) / size.height(), 'f', 2);
}

// The shape an Aspect value names ("16/9"); 0 for Automatic.
double aspectValue(const QString& value) {
    const QStringList parts = value.split(QLatin1Char('/'));
    return parts.size() == 2 ? parts[0].toDouble() / parts[1].toDouble() : 0.0;
}

// The sound part of an option text, without the numbers ffmpeg takes as they are.
QString soundOf(const QString& options) {
    static const QRegularExpression numbers(QStringLiteral("(abitrate|br|q)=\\d*|-vf \\S+"));
    return QString(options.mid(options.indexOf(QLatin1String("-oac")))).remove(numbers);
}

// Runs the encoder on `command`; an empty text when it succeeded, else its exit and last output.
QString runEncoder(const QString& encoder, const EncoderCommand& command) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(encoder, command.arguments);
    const bool finished = process.waitForFinished(120000);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    if (!finished)
        process.kill();
    process.waitForFinished();
    return QStringLiteral("exit %1:%2\n%3")
        .arg(process.exitCode())
        .arg(command.text, QString::fromLocal8Bit(process.readAll().right(600)));
}
} // namespace

class TestProfileEncoding : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_work;
    ProgramFolder m_folder;
    QString m_encoder;
    QString m_inform; // a MediaInfo template: container, video format and size, sound format
    QStringList m_clips;
    QList<MarkerInput> m_inputs;
    QHash<QString, QStringList> m_converted; // the pictures an option text asks for -> the intermediates

    // The two intermediates of the pictures `options` ask for, converted once and kept for every join
    // that differs in its sound alone, which a conversion leaves as it decodes.
    QStringList Converted(const QString& options, QString* failure) {
        static const QRegularExpression sound(QStringLiteral(" -oac .*(?= -vf )| -srate \\S*"));
        const QString pictures = QString(options).remove(sound);
        if (m_converted.contains(pictures))
            return m_converted.value(pictures);
        const QString temp = m_work.filePath(QStringLiteral("temp-%1/").arg(m_converted.size()));
        QDir().mkpath(temp);
        QStringList files;
        for (int i = 0; i < m_clips.size(); ++i) {
            files << IntermediatePath(temp, i);
            *failure =
                runEncoder(m_encoder, ConversionCommand(m_clips[i], files.last(), options, i, int(m_clips.size())));
            if (!failure->isEmpty())
                return {};
        }
        m_converted.insert(pictures, files);
        return files;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_work.isValid());
        m_folder.linkEncoder();
        m_encoder = m_folder.path(QStringLiteral("kelto.dll"));
        m_inform = m_work.filePath(QStringLiteral("inform.txt"));
        writeFile(m_inform, "General;%Format%|\nVideo;%Format% %Width%:%Height%|\nAudio;%Format%\n");

        // Two short clips that differ in container, codecs, frame size and rate: one flash, and a start beep.
        const QList<std::pair<const char*, const char*>> clips = {
            {"first.avi", "mpeg4 libmp3lame 25 320x240 seconds=1.3"},
            {"second.mp4", "libx264 aac 30000/1001 384x216 seconds=0.5 -pix_fmt yuv444p -preset ultrafast"}};
        for (const auto& [name, text] : clips) {
            m_clips << m_work.filePath(QString::fromLatin1(name));
            QString error;
            m_inputs << MakeInput(MarkerClipOf(QString::fromLatin1(text)), m_clips.last(), error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }

    void everyChoice_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<double>("shownFrame"); // the frame's shape asked for; 0 keeps the picture's
        ProgramFolder folder;
        folder.copyShippedProfiles();
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        TopSettingForm& dialog = *forms.opSettingForm;
        QComboBox* sizes = control<QComboBox>(dialog, "cmbVideoSize");
        QVERIFY2(profileBox(main)->count() >= 6, "the shipped profiles are missing");
        // What the rows so far have tried: its codec, its aspect where it changes the frame's shape, its
        // sound codec in its container, its sound (bitrates and qualities aside) and the shape of its frame.
        // Each profile's preselected choices run; every other row must try something new where its choice
        // lies.
        enum Trial { Codec, Aspect, SoundCodec, Sound, Shape };
        QSet<QString> covered;
        for (const bool variations : {false, true}) {
            for (int p = 0; p < profileBox(main)->count(); ++p) {
                profileBox(main)->setCurrentIndex(p);
                main.cmbProfileChange();
                const QString path = main.ProfilePath();
                const TIniFile ini(path);
                // Copying profiles keep the clips' own streams; tst_copy_join joins with them.
                if (PresetCopies(ini))
                    continue;
                int smallest = 0;
                for (int i = 0; i < sizes->count(); ++i)
                    if (area(sizeOf(ini, i)) < area(sizeOf(ini, smallest)))
                        smallest = i;
                const QString type = dialog.OutputExtension.mid(1);
                const auto add = [&](std::optional<ProfileSetting> varied, int choice, std::optional<Trial> trial) {
                    main.cmbProfileChange();
                    sizes->setCurrentIndex(smallest);
                    QComboBox* box = varied ? control<QComboBox>(dialog, BindingOf(*varied).box) : nullptr;
                    if (box)
                        box->setCurrentIndex(choice);
                    const OutputSettingsState state = dialog.Values();
                    const QString options = main.BuildEncoderOptions(path);
                    using enum ProfileSetting;
                    const QSize frame = sizeOf(ini, state[VideoSize].position);
                    const QString size = QStringLiteral("%1:%2").arg(frame.width()).arg(frame.height());
                    const double aspect =
                        aspectValue(LookUpProfileValue(ini, Aspect, state[Aspect].position, QString()));
                    const QString codec = LookUpProfileValue(ini, VideoCodec, state[VideoCodec].position, QString());
                    const QStringList tried{
                        codec,
                        aspect > 0 && std::abs(aspect * frame.height() / frame.width() - 1) > 0.01 ? path : QString(),
                        type + soundOf(options).section(QLatin1Char(' '), 0, 3), soundOf(options), shapeOf(frame)};
                    if (trial && (tried[*trial].isEmpty() || covered.contains(tried[*trial])))
                        return;
                    for (const QString& what : tried)
                        covered.insert(what);
                    const QString audioCaption = state[AudioCodec].text;
                    const QString audio =
                        AudioFormats.contains(audioCaption)
                            ? audioCaption
                            : LookUpProfileValue(ini, AudioCodec, state[AudioCodec].position, QString());
                    const QString name = profileBox(main)->currentText() + QStringLiteral(" / ") +
                                         (box ? SectionOf(*varied) + QStringLiteral(" = ") + box->itemText(choice)
                                              : QStringLiteral("preselected"));
                    dataRow(qPrintable(name), type, size, options, codec, audio, aspect);
                };
                if (!variations) {
                    add(std::nullopt, -1, std::nullopt);
                    continue;
                }
                using enum ProfileSetting;
                for (const auto& [setting, trial] :
                     {std::pair{VideoCodec, Codec}, std::pair{ProfileSetting::Aspect, Trial::Aspect},
                      std::pair{AudioCodec, SoundCodec}, std::pair{Mp3Encode, Sound}, std::pair{SampleRate, Sound},
                      std::pair{Channels, Sound}, std::pair{VideoSize, Shape}})
                    for (int choice = 0; choice < control<QComboBox>(dialog, BindingOf(setting).box)->count(); ++choice)
                        add(setting, choice, trial);
            }
        }
    }
    void everyChoice() {
        QFETCH(QString, type);
        QFETCH(QString, size);
        QFETCH(QString, options);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        QFETCH(double, shownFrame);
        QVERIFY2(Containers.contains(type), qPrintable(QStringLiteral("no container known for Type ") + type));
        QVERIFY2(VideoFormats.contains(video), qPrintable(QStringLiteral("unknown video codec ") + video));
        QVERIFY2(AudioFormats.contains(audio), qPrintable(QStringLiteral("unknown audio codec ") + audio));

        QString failure;
        const QStringList intermediates = Converted(options, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString output = m_work.filePath(QStringLiteral("joined.") + type);
        failure = runEncoder(m_encoder, JoiningCommand(intermediates, output, options));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QCOMPARE(MediaInfoText(output, QStringLiteral("file://") + m_inform),
                 Containers.value(type) + QLatin1Char('|') + VideoFormats.value(video) + QLatin1Char(' ') + size +
                     QLatin1Char('|') + AudioFormats.value(audio));
        const MarkerReading reading = ReadMarkers(output);
        const QString verdict =
            JoinVerdict(reading, m_inputs, shownFrame > 0 ? std::optional(shownFrame) : std::nullopt);
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict + QLatin1Char('\n') + reading.describe()));

        // Encoded once: the join copies the pictures each conversion made in the profile's form, and an
        // x264 output names the profile's bitrate in every settings text it carries, never the CRF of the
        // intermediate form.
        QString error;
        QStringList made;
        for (const QString& intermediate : intermediates)
            made << FrameHashes(intermediate, error);
        QVERIFY2(FrameHashes(output, error) == made && error.isEmpty(), "the join did not copy the pictures");
        const QByteArray bytes = readFile(output);
        const QByteArray bitrate =
            "bitrate=" + QRegularExpression(QStringLiteral("vbitrate=(\\d+)")).match(options).captured(1).toLatin1();
        for (qsizetype at = bytes.indexOf("x264 - core"); at >= 0; at = bytes.indexOf("x264 - core", at + 1)) {
            const QByteArray settings = bytes.mid(at, bytes.indexOf('\0', at) - at);
            QVERIFY2(settings.contains(bitrate) && !settings.contains("crf="), settings.constData());
        }
        QVERIFY(QFile::remove(output));
    }
};

TESSALY_TEST_MAIN(TestProfileEncoding)
#include "tst_profile_encoding.moc"

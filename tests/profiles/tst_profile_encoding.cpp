// Every shipped profile through the real encoder, at its preselected choices and with each choice of
// each section varied alone. The commands are the program's own: the conversion and joining commands
// around the option builder reading the Output Settings dialog. Two marker clips of different formats
// are converted once per output size; every join must show each flash, sound each beep in step, and
// be written in the container and codecs its profile names. Choices other than sizes are tried at the
// profile's smallest listed size, which keeps the run short without leaving out any choice.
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
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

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

// Width times height of size choice `position` of `profile`.
int area(const TIniFile& profile, int position) {
    const QStringList size =
        LookUpProfileValue(profile, ProfileSetting::VideoSize, position, QString()).split(QLatin1Char(':'));
    return size.value(0).toInt() * size.value(1).toInt();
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
    QHash<QString, QStringList> m_converted; // size text -> the clips' intermediate files

    // The two intermediates at `size`, converted once and kept for every join of that size.
    QStringList Converted(const QString& size, QString* failure) {
        if (m_converted.contains(size))
            return m_converted.value(size);
        const QString temp =
            m_work.filePath(QStringLiteral("temp-") + QString(size).replace(QLatin1Char(':'), QLatin1Char('x'))) +
            QLatin1Char('/');
        QDir().mkpath(temp);
        QStringList files;
        for (int i = 0; i < m_clips.size(); ++i) {
            files << IntermediatePath(temp, i);
            *failure = runEncoder(m_encoder, ConversionCommand(m_clips[i], files.last(), size));
            if (!failure->isEmpty())
                return {};
        }
        m_converted.insert(size, files);
        return files;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_work.isValid());
        m_folder.linkEncoder();
        m_encoder = m_folder.path(QStringLiteral("kelto.dll"));
        m_inform = m_work.filePath(QStringLiteral("inform.txt"));
        writeFile(m_inform, "General;%Format%|\nVideo;%Format% %Width%:%Height%|\nAudio;%Format%\n");

        // Two short clips that differ in container, codecs, frame size and frame rate.
        MarkerClip avi;
        avi.audioCodec = QStringLiteral("libmp3lame");
        avi.seconds = 1.2;
        MarkerClip mp4;
        mp4.videoCodec = QStringLiteral("libx264");
        mp4.audioCodec = QStringLiteral("aac");
        mp4.rate = QStringLiteral("30000/1001");
        mp4.size = QSize(384, 216);
        mp4.seconds = 1.2;
        mp4.extra = {QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
        m_clips = {m_work.filePath(QStringLiteral("first.avi")), m_work.filePath(QStringLiteral("second.mp4"))};
        const QList<MarkerClip> clips = {avi, mp4};
        for (int i = 0; i < clips.size(); ++i) {
            const QString error = MakeMarkerClip(clips[i], m_clips[i]);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const MarkerReading reading = ReadMarkers(m_clips[i]);
            QVERIFY2(reading.error.isEmpty(), qPrintable(reading.error));
            m_inputs << InputOf(reading);
        }
    }

    void everyChoice_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        ProgramFolder folder;
        folder.copyShippedProfiles();
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        TopSettingForm& dialog = *forms.opSettingForm;
        QComboBox* sizes = control<QComboBox>(dialog, "cmbVideoSize");
        QVERIFY2(profileBox(main)->count() >= 6, "the shipped profiles are missing");
        QSet<QString> seen;
        for (int p = 0; p < profileBox(main)->count(); ++p) {
            profileBox(main)->setCurrentIndex(p);
            main.cmbProfileChange();
            const QString path = main.ProfilePath();
            const TIniFile ini(path);
            int smallest = sizes->currentIndex();
            for (int i = 0; i < sizes->count(); ++i)
                if (area(ini, i) < area(ini, smallest))
                    smallest = i;
            const auto add = [&](std::optional<ProfileSetting> varied, int choice) {
                main.cmbProfileChange();
                QComboBox* box = varied ? control<QComboBox>(dialog, BindingOf(*varied).box) : nullptr;
                if (box && box != sizes)
                    sizes->setCurrentIndex(smallest);
                if (box)
                    box->setCurrentIndex(choice);
                const OutputSettingsState state = dialog.Values();
                const QString size = main.BuildOutputSize(path);
                const QString options = main.BuildEncoderOptions(path);
                if (seen.contains(size + options))
                    return;
                seen.insert(size + options);
                const QString audioCaption = state[ProfileSetting::AudioCodec].text;
                const QString audio = AudioFormats.contains(audioCaption)
                                          ? audioCaption
                                          : LookUpProfileValue(ini, ProfileSetting::AudioCodec,
                                                               state[ProfileSetting::AudioCodec].position, QString());
                const QString name = profileBox(main)->currentText() + QStringLiteral(" / ") +
                                     (box ? SectionOf(*varied) + QStringLiteral(" = ") + box->itemText(choice)
                                          : QStringLiteral("preselected"));
                dataRow(qPrintable(name), dialog.OutputExtension.mid(1), size, options,
                        LookUpProfileValue(ini, ProfileSetting::VideoCodec, state[ProfileSetting::VideoCodec].position,
                                           QString()),
                        audio);
            };
            add(std::nullopt, -1);
            for (int n = 0; n < ProfileSettingCount; ++n) {
                const auto setting = static_cast<ProfileSetting>(n);
                for (int choice = 0; choice < control<QComboBox>(dialog, BindingOf(setting).box)->count(); ++choice)
                    add(setting, choice);
            }
        }
    }
    void everyChoice() {
        QFETCH(QString, type);
        QFETCH(QString, size);
        QFETCH(QString, options);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        QVERIFY2(Containers.contains(type), qPrintable(QStringLiteral("no container known for Type ") + type));
        QVERIFY2(VideoFormats.contains(video), qPrintable(QStringLiteral("unknown video codec ") + video));
        QVERIFY2(AudioFormats.contains(audio), qPrintable(QStringLiteral("unknown audio codec ") + audio));

        QString failure;
        const QStringList intermediates = Converted(size, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString output = m_work.filePath(QStringLiteral("joined.") + type);
        failure = runEncoder(m_encoder, JoiningCommand(intermediates, output, options));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QCOMPARE(MediaInfoText(output, QStringLiteral("file://") + m_inform),
                 Containers.value(type) + QLatin1Char('|') + VideoFormats.value(video) + QLatin1Char(' ') + size +
                     QLatin1Char('|') + AudioFormats.value(audio));
        const MarkerReading reading = ReadMarkers(output);
        const QString verdict = JoinVerdict(reading, m_inputs);
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict + QLatin1Char('\n') + reading.describe()));
        QVERIFY(QFile::remove(output));
    }
};

TESSALY_TEST_MAIN(TestProfileEncoding)
#include "tst_profile_encoding.moc"

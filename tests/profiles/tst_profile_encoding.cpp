// Every choice of every shipped profile through the real MEncoder: the size text and option text
// come from the real builder reading the Output Settings dialog, the clips are made with ffmpeg,
// and MediaInfo checks what MEncoder wrote.
#include "app/Forms.h"
#include "app/Main.h"
#include "prefs/IniFile.h"
#include "profiles/OptionBuilder.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileSections.h"
#include "support/ProgramFolder.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using testing::ProgramFolder;

namespace {
struct Run {
    int exitCode = -1;
    QByteArray output;
};

Run run(const QString& program, const QStringList& arguments, int timeoutMs = 120000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, process.readAll()};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

// The FourCC MEncoder writes into the AVI for each video codec the profiles may name.
QString ExpectedCodecId(const QString& vcodec) {
    static const QHash<QString, QString> ids = {
        {QStringLiteral("mpeg4"), QStringLiteral("FMP4")},      {QStringLiteral("msmpeg4v2"), QStringLiteral("MP42")},
        {QStringLiteral("msmpeg4"), QStringLiteral("DIV3")},    {QStringLiteral("wmv1"), QStringLiteral("WMV1")},
        {QStringLiteral("wmv2"), QStringLiteral("WMV2")},       {QStringLiteral("mjpeg"), QStringLiteral("MJPG")},
        {QStringLiteral("mpeg1video"), QStringLiteral("MPG1")}, {QStringLiteral("mpeg2video"), QStringLiteral("MPG2")},
        {QStringLiteral("flv"), QStringLiteral("FLV1")},        {QStringLiteral("ffv1"), QStringLiteral("FFV1")},
        {QStringLiteral("h263p"), QStringLiteral("H263")}};
    return ids.value(vcodec);
}

QJsonObject Track(const QJsonDocument& info, const QString& type) {
    for (const QJsonValue& track :
         info.object().value(QStringLiteral("media")).toObject().value(QStringLiteral("track")).toArray())
        if (track.toObject().value(QStringLiteral("@type")).toString() == type)
            return track.toObject();
    return {};
}

struct Variation {
    QString profile;
    QString change; // which section and choice was varied
    QString size;
    QString options;
    QString vcodec;
    bool pcm = false;
};
} // namespace

class TestProfileEncoding : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_work;
    QString m_mediainfo;
    QStringList m_clips;
    QHash<QString, QStringList> m_converted; // size text -> intermediate files

    // The two intermediates of one job at `size`, converted once with the conversion command.
    QStringList Converted(const QString& size) {
        if (m_converted.contains(size))
            return m_converted.value(size);
        const QString folder =
            m_work.filePath(QStringLiteral("temp-") + QString(size).replace(QLatin1Char(':'), QLatin1Char('x')));
        QDir().mkpath(folder);
        QStringList files;
        for (int i = 0; i < m_clips.size(); ++i) {
            const QString file = folder + QStringLiteral("/%1.avi").arg(i);
            const Run conversion =
                run(QStringLiteral(TESSALY_MENCODER),
                    {m_clips[i], QStringLiteral("-o"), file, QStringLiteral("-oac"), QStringLiteral("mp3lame"),
                     QStringLiteral("-ovc"), QStringLiteral("lavc"), QStringLiteral("-ofps"), QStringLiteral("30"),
                     QStringLiteral("-vf"), QStringLiteral("scale=") + size});
            if (conversion.exitCode != 0 || !QFileInfo(file).isFile())
                qWarning("%s", conversion.output.right(2000).constData());
            files << file;
        }
        m_converted.insert(size, files);
        return files;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_work.isValid());
        m_mediainfo = QStandardPaths::findExecutable(QStringLiteral("mediainfo"));
        QVERIFY2(!m_mediainfo.isEmpty(), "the mediainfo command is needed (package mediainfo)");
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QVERIFY2(!ffmpeg.isEmpty(), "ffmpeg is needed to make the clips (package ffmpeg)");
        // Two one-second clips of different containers, codecs, sizes and frame rates.
        m_clips = {m_work.filePath(QStringLiteral("first.avi")), m_work.filePath(QStringLiteral("second.mpg"))};
        const Run first =
            run(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f",
                         "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "mpeg4", "-c:a", "libmp3lame",
                         "-shortest", m_clips[0]});
        QVERIFY2(first.exitCode == 0, first.output.constData());
        const Run second =
            run(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=176x144:rate=30:duration=1", "-f",
                         "lavfi", "-i", "sine=frequency=660:duration=1:sample_rate=22050", "-c:v", "mpeg1video", "-c:a",
                         "mp2", "-shortest", m_clips[1]});
        QVERIFY2(second.exitCode == 0, second.output.constData());
    }

    void everyChoiceOfEveryShippedProfileEncodes() {
        QElapsedTimer clock;
        clock.start();
        ProgramFolder folder;
        folder.copyShippedProfiles();
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        TopSettingForm& dialog = *forms.opSettingForm;
        QVERIFY2(main.cmbProfile->count() >= 5, "the shipped profiles are missing");

        const QList<QComboBox*> boxes = {dialog.cmbVcodec,   dialog.cmbVideoSize, dialog.cmbVbitrate, dialog.cmbAspect,
                                         dialog.cmbAcodec,   dialog.cmbEncodeTo,  dialog.cmbQuality,  dialog.cmbBitrate,
                                         dialog.cmbAbitrate, dialog.cmbSrate,     dialog.cmbChannels};
        QList<Variation> variations;
        QSet<QString> seen;
        for (int p = 0; p < main.cmbProfile->count(); ++p) {
            main.cmbProfile->setCurrentIndex(p);
            main.cmbProfileChange();
            QCOMPARE(dialog.OutputExtension, QStringLiteral(".avi"));
            QVERIFY2(dialog.cmbVideoSize->currentIndex() >= 0, "a profile must preselect its video size");
            const auto record = [&](const QString& change) {
                const QString path = main.ProfilePath();
                const OutputSettingsState state = dialog.CurrentState();
                Variation v{
                    main.cmbProfile->currentText(),
                    change,
                    main.BuildOutputSize(path),
                    main.BuildEncoderOptions(path),
                    LookUpProfileValue(TIniFile(path), profile::VideoCodec, state.videoCodec, QStringLiteral("mpeg4")),
                    state.audioCodecText == QStringLiteral("PCM")};
                if (!seen.contains(v.size + v.options)) {
                    seen.insert(v.size + v.options);
                    variations << v;
                }
            };
            record(QStringLiteral("defaults"));
            for (QComboBox* box : boxes) {
                QVERIFY2(box->count() > 0,
                         qPrintable(main.cmbProfile->currentText() + QStringLiteral(": empty ") + box->toolTip()));
                for (int choice = 0; choice < box->count(); ++choice) {
                    main.cmbProfileChange();
                    box->setCurrentIndex(choice);
                    record(box->toolTip() + QStringLiteral(" = ") + box->itemText(choice));
                }
            }
        }

        int index = 0;
        for (const Variation& v : variations) {
            const QString what = v.profile + QStringLiteral(" / ") + v.change + QStringLiteral(":") + v.options;
            const QStringList intermediates = Converted(v.size);
            for (const QString& file : intermediates)
                QVERIFY2(QFileInfo(file).size() > 0, qPrintable(QStringLiteral("conversion failed at ") + v.size));
            const QString output = m_work.filePath(QStringLiteral("out-%1.avi").arg(index++));
            const Run join =
                run(QStringLiteral(TESSALY_MENCODER), intermediates + QStringList{QStringLiteral("-o"), output} +
                                                          v.options.split(QLatin1Char(' '), Qt::SkipEmptyParts));
            QVERIFY2(join.exitCode == 0,
                     qPrintable(what + QLatin1Char('\n') + QString::fromLocal8Bit(join.output.right(1500))));
            QVERIFY2(QFileInfo(output).size() > 0, qPrintable(what));

            const Run probe = run(m_mediainfo, {QStringLiteral("--Output=JSON"), output});
            const QJsonDocument info = QJsonDocument::fromJson(probe.output);
            const QJsonObject general = Track(info, QStringLiteral("General"));
            const QJsonObject video = Track(info, QStringLiteral("Video"));
            const QJsonObject audio = Track(info, QStringLiteral("Audio"));
            QVERIFY2(general.value(QStringLiteral("Format")).toString() == QStringLiteral("AVI"), qPrintable(what));
            QVERIFY2(!ExpectedCodecId(v.vcodec).isEmpty(),
                     qPrintable(what + QStringLiteral(": unknown codec ") + v.vcodec));
            QVERIFY2(video.value(QStringLiteral("CodecID")).toString().toUpper() == ExpectedCodecId(v.vcodec),
                     qPrintable(what + QStringLiteral(": codec ") + video.value(QStringLiteral("CodecID")).toString()));
            QVERIFY2(video.value(QStringLiteral("Width")).toString() + QLatin1Char(':') +
                             video.value(QStringLiteral("Height")).toString() ==
                         v.size,
                     qPrintable(what));
            QVERIFY2(audio.value(QStringLiteral("Format")).toString() ==
                         (v.pcm ? QStringLiteral("PCM") : QStringLiteral("MPEG Audio")),
                     qPrintable(what + QStringLiteral(": audio ") + audio.value(QStringLiteral("Format")).toString()));
            // Two clips of one second each.
            const double seconds = general.value(QStringLiteral("Duration")).toString().toDouble();
            QVERIFY2(seconds > 1.6 && seconds < 2.6,
                     qPrintable(what + QStringLiteral(": lasts ") + QString::number(seconds)));
            QFile::remove(output);
        }
        qInfo("%lld commands of %d profiles encoded and checked in %.1f s", static_cast<long long>(variations.size()),
              main.cmbProfile->count(), clock.elapsed() / 1000.0);
    }
};

TESSALY_TEST_MAIN(TestProfileEncoding)
#include "tst_profile_encoding.moc"

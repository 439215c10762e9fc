#include "profiles/OptionBuilder.h"

#include "prefs/IniFile.h"
#include "profiles/ProfileSections.h"

namespace {
const QString Mp3Caption = QStringLiteral("MP3");
const QString PcmCaption = QStringLiteral("PCM");
const QString Mp2Caption = QStringLiteral("MP2");
const QString VbrMode = QStringLiteral("vbr");
} // namespace

QString LookUpProfileValue(const TIniFile& profile, const QString& section, int position, const QString& defaultValue) {
    return profile.ReadString(section, profile::ValueKey + QString::number(position), defaultValue);
}

bool ExceedsMp2Bitrate(const QString& audioCodecText, const QString& audioBitrate) {
    if (audioCodecText != Mp2Caption)
        return false;
    const std::optional<int> bitrate = ParseWholeNumber(audioBitrate);
    return bitrate && *bitrate > Mp2MaxBitrate;
}

QString BuildOutputSizeText(const OutputSettingsState& state, const TIniFile& profile) {
    if (state.selectSize)
        return LookUpProfileValue(profile, profile::VideoSize, state.videoSize, QStringLiteral("224"));
    return state.width + QLatin1Char(':') + state.height;
}

QString BuildEncoderOptionText(const OutputSettingsState& state, const TIniFile& profile) {
    // The lookups in their fixed order; position 0 of the aspect box means automatic aspect.
    const QString videoCodec =
        LookUpProfileValue(profile, profile::VideoCodec, state.videoCodec, QStringLiteral("mpeg4"));
    const bool autoAspect = state.aspect == 0;
    const QString aspect =
        autoAspect ? QString() : LookUpProfileValue(profile, profile::Aspect, state.aspect, QStringLiteral("16:9"));
    const QString audioCodec =
        LookUpProfileValue(profile, profile::AudioCodec, state.audioCodec, QStringLiteral("ac3"));
    const QString channels = LookUpProfileValue(profile, profile::Channels, state.channels, QStringLiteral("2"));
    const QString mp3Mode = LookUpProfileValue(profile, profile::Mp3Encode, state.mp3Encode, VbrMode);
    const bool vbr = mp3Mode == VbrMode;
    const QString mp3Rate =
        vbr ? LookUpProfileValue(profile, profile::VbrQuality, state.vbrQuality, QStringLiteral("6"))
            : LookUpProfileValue(profile, profile::AbrCbrBitrate, state.abrCbrBitrate, QStringLiteral("224"));
    const QString size =
        state.selectSize ? LookUpProfileValue(profile, profile::VideoSize, state.videoSize, QStringLiteral("640:480"))
                         : state.width + QLatin1Char(':') + state.height;
    const QString audioBitrate = ExceedsMp2Bitrate(state.audioCodecText, state.audioBitrate)
                                     ? QString::number(Mp2MaxBitrate)
                                     : state.audioBitrate;

    QString audioEncoder;
    QString audioSwitch;
    QString audioOptions;
    if (state.audioCodecText == Mp3Caption) {
        audioEncoder = QStringLiteral("mp3lame");
        audioSwitch = QStringLiteral("-lameopts");
        audioOptions = vbr ? QStringLiteral("vbr=2:q=") + mp3Rate : mp3Mode + QStringLiteral(":br=") + mp3Rate;
    } else if (state.audioCodecText == PcmCaption) {
        audioEncoder = QStringLiteral("pcm");
    } else {
        audioEncoder = QStringLiteral("lavc");
        audioSwitch = QStringLiteral("-lavcopts");
        audioOptions = QStringLiteral("acodec=") + audioCodec + QStringLiteral(":abitrate=") + audioBitrate;
    }

    const QString videoOptions = QStringLiteral("vcodec=") + videoCodec + QStringLiteral(":vbitrate=") +
                                 state.videoBitrate + QStringLiteral(":mbd=2:") +
                                 (autoAspect ? QStringLiteral("autoaspect") : QStringLiteral("aspect=") + aspect);

    // Empty pieces keep the blanks around them.
    return QStringLiteral(" -ovc lavc -lavcopts ") + videoOptions + QStringLiteral(" -oac ") + audioEncoder +
           QLatin1Char(' ') + audioSwitch + QLatin1Char(' ') + audioOptions + QStringLiteral(" -channels ") + channels +
           QStringLiteral(" -vf scale=") + size + QStringLiteral(" -srate ") + state.sampleRate;
}

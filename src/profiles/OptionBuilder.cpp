/*
 * Turns a profile INI and the Output Settings state into encoder command-line text. For each
 * setting, the position of the box's current choice picks the key ValueKey plus that number in the
 * setting's section, and that value is what goes into the text. A profile whose selected video
 * codec equals CopyValue gets only copy switches and the loudness option. Otherwise each setting
 * is looked up once, in fixed order, with its own fallback, and the audio part is chosen by the
 * audio box's caption.
 */
#include "profiles/OptionBuilder.h"

#include "prefs/IniFile.h"
#include "profiles/ProfileSections.h"

using profile::Mp2Caption;
using profile::Mp3Caption;
using profile::PcmCaption;
using profile::VbrMode;

QString LookUpProfileValue(const TIniFile& profile, ProfileSetting setting, int position, const QString& defaultValue) {
    // Example: position 3 reads key ValueKey followed by "3"; a missing key returns defaultValue.
    return profile.ReadString(SectionOf(setting), profile::ValueKey + QString::number(position), defaultValue);
}

bool ProfileCopies(const OutputSettingsState& state, const TIniFile& profile) {
    // Uses the video codec box's current position.
    return LookUpProfileValue(profile, ProfileSetting::VideoCodec, state[ProfileSetting::VideoCodec].position,
                              QString()) == profile::CopyValue;
}

bool PresetCopies(const TIniFile& profile) {
    // Uses the profile's own stored index, not the box, so a missing IndexKey reads position -1.
    const int index = profile.ReadInteger(SectionOf(ProfileSetting::VideoCodec), profile::IndexKey, -1);
    return LookUpProfileValue(profile, ProfileSetting::VideoCodec, index, QString()) == profile::CopyValue;
}

bool ExceedsMp2Bitrate(const QString& audioCodecText, const QString& audioBitrate) {
    if (audioCodecText != Mp2Caption)
        return false;
    // The bitrate is parsed the same way as everywhere else, so hexadecimal such as "$100" counts.
    // Text that does not parse never counts as too high and is kept as typed.
    const std::optional<int> bitrate = ParseWholeNumber(audioBitrate);
    return bitrate && *bitrate > Mp2MaxBitrate;
}

namespace {
// "Look up the setting's section for its box": the value behind the choice selected in the box.
QString LookUp(const TIniFile& profile, const OutputSettingsState& state, ProfileSetting setting,
               const QString& defaultValue) {
    return LookUpProfileValue(profile, setting, state[setting].position, defaultValue);
}

// The loudness target, for every profile: the sound is encoded once at the join, copied pictures or not.
QString LevellingOption(const TIniFile& profile, const OutputSettingsState& state) {
    const QString target = LookUp(profile, state, ProfileSetting::Loudness, QString());
    // A missing or empty target adds nothing.
    return target.isEmpty() ? QString() : QStringLiteral(" -loudness ") + target;
}
} // namespace

QString BuildEncoderOptionText(const OutputSettingsState& state, const TIniFile& profile) {
    using enum ProfileSetting;
    if (ProfileCopies(state, profile))
        return QStringLiteral(" -ovc copy -oac copy") + LevellingOption(profile, state);
    // The lookups in their fixed order; position 0 of the aspect box means automatic aspect.
    const QString videoCodec = LookUp(profile, state, VideoCodec, QStringLiteral("mpeg4"));
    // The aspect lookup is skipped, so the profile is never read for position 0.
    const bool autoAspect = state[Aspect].position == 0;
    const QString aspect = autoAspect ? QString() : LookUp(profile, state, Aspect, QStringLiteral("16:9"));
    const QString audioCodec = LookUp(profile, state, AudioCodec, QStringLiteral("ac3"));
    const QString channels = LookUp(profile, state, Channels, QStringLiteral("2"));
    const QString mp3Mode = LookUp(profile, state, Mp3Encode, VbrMode);
    // VbrMode is also the fallback, so a profile without an Mp3Encode value counts as VBR.
    const bool vbr = mp3Mode == VbrMode;
    // Only one of the two rate lookups runs, chosen by the mode.
    const QString mp3Rate = vbr ? LookUp(profile, state, VbrQuality, QStringLiteral("6"))
                                : LookUp(profile, state, AbrCbrBitrate, QStringLiteral("224"));
    const QString size = state.selectSize ? LookUp(profile, state, VideoSize, QStringLiteral("640:480"))
                                          : state.width + QLatin1Char(':') + state.height;
    const bool fade = LookUp(profile, state, Joins, QString()) == profile::FadeJoinsValue;
    const QString& audioCodecText = state[AudioCodec].text;
    const QString& typedBitrate = state[AudioBitrate].text;
    const QString audioBitrate =
        ExceedsMp2Bitrate(audioCodecText, typedBitrate) ? QString::number(Mp2MaxBitrate) : typedBitrate;

    QString audioEncoder;
    QString audioSwitch;
    QString audioOptions;
    // The branch follows the audio box's caption; the looked-up audioCodec value is used only in
    // the lavc branch.
    if (audioCodecText == Mp3Caption) {
        audioEncoder = QStringLiteral("mp3lame");
        audioSwitch = QStringLiteral("-lameopts");
        // For ABR or CBR the mode text itself leads the options: a mode "cbr" with rate 224 gives
        // "cbr:br=224".
        audioOptions = vbr ? QStringLiteral("vbr=2:q=") + mp3Rate : mp3Mode + QStringLiteral(":br=") + mp3Rate;
    } else if (audioCodecText == PcmCaption) {
        // PCM leaves the switch and options empty, so the result keeps the two blanks around them.
        audioEncoder = QStringLiteral("pcm");
    } else {
        audioEncoder = QStringLiteral("lavc");
        audioSwitch = QStringLiteral("-lavcopts");
        audioOptions = QStringLiteral("acodec=") + audioCodec + QStringLiteral(":abitrate=") + audioBitrate;
    }

    const QString videoOptions = QStringLiteral("vcodec=") + videoCodec + QStringLiteral(":vbitrate=") +
                                 state[VideoBitrate].text + QStringLiteral(":mbd=2:") +
                                 (autoAspect ? QStringLiteral("autoaspect") : QStringLiteral("aspect=") + aspect);

    // Empty pieces keep the blanks around them.
    return QStringLiteral(" -ovc lavc -lavcopts ") + videoOptions + QStringLiteral(" -oac ") + audioEncoder +
           QLatin1Char(' ') + audioSwitch + QLatin1Char(' ') + audioOptions + QStringLiteral(" -channels ") + channels +
           QStringLiteral(" -vf scale=") + size + QStringLiteral(" -srate ") + state[SampleRate].text +
           LevellingOption(profile, state) + (fade ? QStringLiteral(" -joins ") + profile::FadeJoinsValue : QString());
}

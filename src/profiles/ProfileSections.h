#pragma once

#include <QString>

#include <array>

// Section and key names of the profile files (Profiles/<name>.bpf), in one place for the loader,
// the description box and the option builder.
namespace profile {

inline const QString MainSection = QStringLiteral("Main");
inline const QString TypeKey = QStringLiteral("Type");
inline const QString DefaultType = QStringLiteral("avi");

inline const QString ItemsKey = QStringLiteral("Items");
inline const QString CaptionKey = QStringLiteral("Caption"); // + N
inline const QString IndexKey = QStringLiteral("Index");
inline const QString ValueKey = QStringLiteral("value"); // + N
inline const QString DescriptionKey = QStringLiteral("Description");

// Audio codec captions with a fixed meaning, and the MP3 mode value of variable bit rate; all
// compared exactly, case included.
inline const QString Mp3Caption = QStringLiteral("MP3");
inline const QString PcmCaption = QStringLiteral("PCM");
inline const QString Mp2Caption = QStringLiteral("MP2");
inline const QString VbrMode = QStringLiteral("vbr");
// The Video Codec value of a profile that keeps the clips' own streams (MEncoder's -ovc copy).
inline const QString CopyValue = QStringLiteral("copy");
// The Joins value of a fade through black at every junction; any other value is a cut.
inline const QString FadeJoinsValue = QStringLiteral("fade");

} // namespace profile

// The thirteen settings of a profile, in the order a load fills them. Loudness and Joins came later:
// a profile saved before them has neither section, which leaves the sound as recorded and the joins
// cut.
enum class ProfileSetting {
    VideoCodec,
    VideoSize,
    VideoBitrate,
    Aspect,
    AudioCodec,
    Mp3Encode,
    VbrQuality,
    AbrCbrBitrate,
    AudioBitrate,
    SampleRate,
    Channels,
    Loudness,
    Joins
};
inline constexpr int ProfileSettingCount = 13;

// Where each setting lives: its section of a profile file and the combo box of the Output Settings
// dialog that shows it, which the user can type into when it is editable.
struct SettingBinding {
    const char* section;
    const char* box;
    bool editable;
};

// The one binding of boxes to sections, by ProfileSetting.
inline constexpr std::array<SettingBinding, ProfileSettingCount> SettingBindings = {{
    {"Video Codec", "cmbVcodec", false},
    {"Video Size", "cmbVideoSize", false},
    {"Video Bitrate", "cmbVbitrate", true},
    {"Aspect", "cmbAspect", false},
    {"Audio Codec", "cmbAcodec", false},
    {"MP3 Encode", "cmbEncodeTo", false},
    {"VBR Quality", "cmbQuality", false},
    {"ABR CBR Bitrate", "cmbBitrate", true},
    {"Audio Bitrate", "cmbAbitrate", true},
    {"Sample Rate", "cmbSrate", true},
    {"Channels", "cmbChannels", false},
    {"Loudness", "cmbLoudness", false},
    {"Joins", "cmbJoins", false},
}};

inline const SettingBinding& BindingOf(ProfileSetting setting) {
    return SettingBindings[static_cast<size_t>(setting)];
}

inline QString SectionOf(ProfileSetting setting) {
    return QString::fromLatin1(BindingOf(setting).section);
}

#pragma once

#include "profiles/ProfileSections.h"

#include <QString>

#include <array>

class TIniFile;

// One box of the Output Settings dialog: the position of the selected choice (-1 for none) and the
// text the box shows (the selected caption, or what was typed into an editable box).
struct ProfileChoice {
    int position = -1;
    QString text;
};

// The current output settings as the Output Settings dialog gives and takes them: the choice of each
// setting's box, the size mode and the manual size. Positions count in the sections of the profile
// the choices were loaded from, which is where the option builder looks their values up.
struct OutputSettingsState {
    std::array<ProfileChoice, ProfileSettingCount> choices;
    bool selectSize = true;
    QString width;
    QString height;
    // The profile keeps the clips' own streams (ProfileCopies).
    bool copies = false;

    // Whether the setting means anything for the output: a copy keeps the clips' own size, shape,
    // rates, bitrates and channels, and its pictures, which a fade would have to re-encode; so only
    // the codec boxes do, and the loudness, since the sound is encoded once at the join anyway.
    bool Applies(ProfileSetting setting) const {
        using enum ProfileSetting;
        return !copies || setting == VideoCodec || setting == AudioCodec || setting == Loudness;
    }

    ProfileChoice& operator[](ProfileSetting setting) { return choices[static_cast<size_t>(setting)]; }
    const ProfileChoice& operator[](ProfileSetting setting) const { return choices[static_cast<size_t>(setting)]; }
};

// Key "value" + position of the setting's section; the key formed from -1 normally does not exist,
// so nothing selected gives `defaultValue`, and so does a missing profile file.
QString LookUpProfileValue(const TIniFile& profile, ProfileSetting setting, int position, const QString& defaultValue);

// Whether the video codec chosen in `state` is `copy`: the job then keeps the clips' own streams.
bool ProfileCopies(const OutputSettingsState& state, const TIniFile& profile);
// Whether a profile that is not loaded copies at its preselected video codec.
bool PresetCopies(const TIniFile& profile);

// The highest audio bitrate MP2 takes, in kbit/s.
inline constexpr int Mp2MaxBitrate = 128;

// MP2 takes at most Mp2MaxBitrate: whether the audio bitrate text must be brought down to "128".
// A text that is no whole number does not count as greater.
bool ExceedsMp2Bitrate(const QString& audioCodecText, const QString& audioBitrate);

// The profile part of every command of a job, conversions and join, beginning with a blank of its own;
// for a copying profile " -ovc copy -oac copy", since nothing else applies but the loudness. A loudness target ends
// either text with " -loudness " and the target, and a fade of a profile that re-encodes with " -joins fade"; as
// recorded and cut add nothing.
QString BuildEncoderOptionText(const OutputSettingsState& state, const TIniFile& profile);

#pragma once

#include <QString>

class TIniFile;

// What the option builder needs of the Output Settings dialog: the selected position of each
// choose-only box (-1 for none), the texts of the boxes whose text counts, the size mode and the
// manual size. The dialog fills it from its controls at the moment of a build.
struct OutputSettingsState {
    int videoCodec = -1;
    QString videoBitrate;
    int aspect = -1;
    bool selectSize = true;
    int videoSize = -1;
    QString width;
    QString height;
    int audioCodec = -1;
    QString audioCodecText;
    QString audioBitrate;
    int mp3Encode = -1;
    int vbrQuality = -1;
    int abrCbrBitrate = -1;
    int channels = -1;
    QString sampleRate;
};

// Key "value" + position of `section`; the key formed from -1 normally does not exist, so nothing
// selected gives `defaultValue`, and so does a missing profile file.
QString LookUpProfileValue(const TIniFile& profile, const QString& section, int position, const QString& defaultValue);

// The highest audio bitrate MP2 takes, in kbit/s.
inline constexpr int Mp2MaxBitrate = 128;

// MP2 takes at most Mp2MaxBitrate: whether the audio bitrate text must be brought down to "128".
// A text that is no whole number does not count as greater.
bool ExceedsMp2Bitrate(const QString& audioCodecText, const QString& audioBitrate);

// The output frame size width:height that every conversion run of a job scales to.
QString BuildOutputSizeText(const OutputSettingsState& state, const TIniFile& profile);

// The profile part of the joining command, beginning with a blank of its own.
QString BuildEncoderOptionText(const OutputSettingsState& state, const TIniFile& profile);

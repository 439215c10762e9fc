#pragma once

#include <QString>

// Section and key names of the profile files (Profiles/<name>.bpf), in one place for the loader,
// the description box and the option builder.
namespace profile {

inline const QString MainSection = QStringLiteral("Main");
inline const QString TypeKey = QStringLiteral("Type");
inline const QString DefaultType = QStringLiteral("avi");

inline const QString VideoCodec = QStringLiteral("Video Codec");
inline const QString VideoSize = QStringLiteral("Video Size");
inline const QString VideoBitrate = QStringLiteral("Video Bitrate");
inline const QString Aspect = QStringLiteral("Aspect");
inline const QString AudioCodec = QStringLiteral("Audio Codec");
inline const QString Mp3Encode = QStringLiteral("MP3 Encode");
inline const QString VbrQuality = QStringLiteral("VBR Quality");
inline const QString AbrCbrBitrate = QStringLiteral("ABR CBR Bitrate");
inline const QString AudioBitrate = QStringLiteral("Audio Bitrate");
inline const QString SampleRate = QStringLiteral("Sample Rate");
inline const QString Channels = QStringLiteral("Channels");

inline const QString ItemsKey = QStringLiteral("Items");
inline const QString CaptionKey = QStringLiteral("Caption"); // + N
inline const QString IndexKey = QStringLiteral("Index");
inline const QString ValueKey = QStringLiteral("value"); // + N
inline const QString DescriptionKey = QStringLiteral("Description");

} // namespace profile

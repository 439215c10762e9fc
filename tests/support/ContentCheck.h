#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// What plays in a video file, checked by markers: clips made with ffmpeg show a moving, darkened
// picture with a white full-frame flash at every whole second and sound a 40 ms beep at the same
// instants, and one more beep at the very start of the sound. A reader finds every flash and beep in a
// file; a verdict compares a joined output with its inputs.
namespace testing {

// One marker clip: the container its file extension names and the codecs, as ffmpeg's encoder names.
struct MarkerClip {
    QString videoCodec = QStringLiteral("mpeg4");
    QString videoTag;   // codec tag written into the file, for example "DIVX" or "XVID"; empty keeps ffmpeg's
    QString audioCodec; // empty: no sound at all
    QString rate = QStringLiteral("25"); // frame rate as ffmpeg reads it, for example "30000/1001"
    QSize size{320, 240};
    double seconds = 2.5;    // of picture
    double soundSeconds = 0; // 0: as long as the picture
    double soundLead = 0;    // how long the sound starts before the picture
    double bed = 0;          // the amplitude of a steady 220 Hz tone under the beeps, below their threshold
    QStringList extra;       // further output options, for example a pixel format
};

// A clip from a short text: "video[/TAG] sound|- rate WxH [seconds=S] [sound=S] [lead=S] [bed=A] [further
// ffmpeg options]", for example "mpeg4/XVID libmp3lame 30000/1001 640x360", "wmv2 - 15 176x144" (no
// sound) or "mpeg4 aac 25 320x240 seconds=1.5 sound=3" (the sound outlasts the picture); 2.5 s long
// unless it says otherwise.
MarkerClip MarkerClipOf(const QString& text);

// Makes `clip` at `path` (the extension names the container). Returns ffmpeg's error text, or an
// empty text on success.
QString MakeMarkerClip(const MarkerClip& clip, const QString& path);

struct MarkerReading {
    QString error;         // why the file could not be read; empty when it was
    QString decodeErrors;  // what ffmpeg said while it decoded the whole file at -v error: damage
    QList<double> flashes; // seconds; a run of bright frames counts once, at its first frame
    QList<double> beeps;   // seconds of each beep onset
    QList<double> offsets; // each beep near a flash minus that flash
    int frames = 0;        // decoded at the stream's own rate
    double rate = 0;
    QString pixelFormat; // as ffprobe names it, for example "yuv420p"
    double videoSeconds = 0;
    bool hasSound = false;
    double audioSeconds = 0;
    // The longest time the picture stood still outside the flashes; a frozen picture shows here.
    double longestStill = 0;
    // The shape of the picture as shown, width over height, at each flash: the flash whitens the picture
    // and leaves black bars black, so a stretched picture shows here.
    QList<double> flashShapes;
    double frameAspect = 0;  // the whole frame's shape as shown
    double storedAspect = 0; // its width over its height in pixels

    // The middle one of the flash shapes.
    double pictureAspect() const;
    // A one-line account of the reading for failure texts.
    QString describe() const;
};

// Decodes `path` with ffmpeg (the picture as small gray frames on a pipe, the sound as mono PCM) and
// finds its markers.
MarkerReading ReadMarkers(const QString& path);

// What one input of a join brings, as read from the input itself: it lasts as a player plays it, as
// long as its picture or, when its sound goes on longer, as its sound under the last picture held.
struct MarkerInput {
    QList<double> flashes;
    QList<double> beeps;
    QList<double> shapes;
    double seconds = 0;
    double held = 0; // how long its last picture is held while the sound goes on
    bool hasSound = false;
};
MarkerInput InputOf(const MarkerReading& reading);
// What a clip made from `clip` must show and sound, for checking the clip itself.
MarkerInput IdealInput(const MarkerClip& clip);

// Makes `clip` at `path` and reads it back: what it brings to a join. `error` tells why the clip could
// not be made or does not carry its markers, or is left empty.
MarkerInput MakeInput(const MarkerClip& clip, const QString& path, QString& error);

// Whether `output` is the join of `inputs` in order: every flash of the inputs at its place, every beep
// of the inputs with sound and none in the time of those without, each beep that has a flash within
// 40 ms of it, a moving picture (still only where an input holds its last picture), the length of the
// inputs together within 1 % + 0.1 s, picture and sound, decoded to the end without an error line, pictures in 4:2:0
// (what every player decodes) and each picture's shape within 5 %. An output told to show its frame at `shownFrame`
// (width over height) must show it so, with every picture stretched alike. A lead of at most 0.15 s before the whole
// output (an encoder's own) is allowed. Returns the faults found, one a line, or an empty text.
QString JoinVerdict(const MarkerReading& output, const QList<MarkerInput>& inputs,
                    std::optional<double> shownFrame = std::nullopt);

// The hash of every decoded picture of `path`'s first video stream, in order (ffmpeg's framemd5), for
// checking pictures bit for bit; `error` tells why the file could not be decoded.
QStringList FrameHashes(const QString& path, QString& error);

} // namespace testing

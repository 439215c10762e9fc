#pragma once

#include <QDateTime>
#include <QString>

// Why a file's length could not be read.
enum class TProbeFailure { None, Empty, CannotOpen, NoLength, NoPicture };

// What the media probe found in one file: the length text (time text of its duration) and the frame
// size text (width "x" height).
struct TMediaProbe {
    QString LengthText;
    QString FrameSize;
    // When the container says the clip was recorded; invalid when it does not say.
    QDateTime RecordedAt;
    TProbeFailure Failure = TProbeFailure::None;
};

// Reads the duration and frame size of the file at `path` with the MediaInfo library. A file with
// no readable duration, or with no picture to join, gets a Failure and no length text.
TMediaProbe ProbeMedia(const QString& path);

// A date as the library writes it ("2026-12-01 18:30:11 UTC", "UTC 2026-12-01 18:30:11",
// "2026-12-01T18:30:11+01:00", "2026-12-01", of several values separated by " / " the first); times
// without a zone are local. Invalid for anything else, and for the zero times muxers write when they
// know none (the start of 1904 or of 1970, or before).
QDateTime ParseMediaDate(const QString& text);

// The reason shown to the user for `failure`, for example "the file is empty".
QString ProbeFailureText(TProbeFailure failure);

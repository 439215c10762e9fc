#pragma once

#include <QString>

// Why a file's length could not be read.
enum class TProbeFailure { None, Empty, CannotOpen, NoLength, NoPicture };

// What the media probe found in one file: the length text (time text of its duration) and the frame
// size text (width "x" height).
struct TMediaProbe {
    QString LengthText;
    QString FrameSize;
    TProbeFailure Failure = TProbeFailure::None;
};

// Reads the duration and frame size of the file at `path` with the MediaInfo library. A file with
// no readable duration, or with no picture to join, gets a Failure and no length text.
TMediaProbe ProbeMedia(const QString& path);

// The reason shown to the user for `failure`, for example "the file is empty".
QString ProbeFailureText(TProbeFailure failure);

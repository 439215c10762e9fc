#pragma once

#include <QList>
#include <QString>

#include <optional>

// An output holding less than this share of the frames its media time needs is broken, not a
// rounding difference.
inline constexpr double NeededShare = 0.9;

// How much longer than the media a row's length may be: its time text keeps tenths of a second.
inline constexpr double LengthTextError = 0.05;

// Why the output of a run that ended well is still broken, judged from the encoder's last line, its
// summary "Summary: video_frames=<int> fps=<decimal> video_seconds=<decimal> audio_seconds=<decimal
// or none>" (decimals with a point whatever the user's locale), against the lengths of the clips the
// output had to hold: no summary, no video, no sound, or markedly fewer frames than the lengths need
// at `fps` (the summary's own rate when none is given). A length that is unknown (negative) or 0 asks
// for no frames. Empty when the output is complete.
QString OutputShortfall(const QString& lastLine, const QList<double>& lengths,
                        std::optional<double> fps = std::nullopt);

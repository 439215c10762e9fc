/*
 * Judges whether an output is complete from the encoder's last summary line. parseSummary reads
 * the frame count, the frame rate and whether there is sound, and refuses any line of another
 * shape. OutputShortfall then sets the frames against the clip lengths, allowing for the error in
 * the length texts and one lost frame per clip.
 */
#include "job/OutputVerdict.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {
struct RunSummary {
    qint64 videoFrames = 0;
    double fps = 0;
    bool hasSound = false;
};

std::optional<RunSummary> parseSummary(const QString& line) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*Summary:\s+video_frames=(\d+)\s+fps=(\d+(?:\.\d*)?)\s+video_seconds=\d+(?:\.\d*)?\s+)"
                       R"(audio_seconds=(\S+)\s*$)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    RunSummary summary;
    bool ok = false;
    // A digit run too long for qint64 fails here and counts as no summary.
    summary.videoFrames = match.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // QString::toDouble reads the point in every locale.
    summary.fps = match.captured(2).toDouble();
    // Any token but "none" in the audio seconds means sound.
    summary.hasSound = match.captured(3) != QLatin1String("none");
    return summary;
}
} // namespace

QString OutputShortfall(const QString& lastLine, const QList<double>& lengths, std::optional<double> fps) {
    const std::optional<RunSummary> summary = parseSummary(lastLine);
    if (!summary)
        return QStringLiteral("The encoder did not report a complete output.");
    if (summary->videoFrames == 0)
        return QStringLiteral("The output holds no video.");
    if (!summary->hasSound)
        return QStringLiteral("The output holds no sound.");
    // Each length comes from a time text that may be up to LengthTextError too long, and each clip's
    // last frame may fall to rounding.
    double media = 0;
    double least = 0;
    // Example: lengths 10.0 and 5.0 at 25 fps give least 14.9 s, which needs 14.9×25×0.9 = 335.25.
    // With 2 clips added, 334 frames pass and 333 fail. The message then reports 15.0 s needing
    // 375 frames.
    for (const double length : lengths) {
        media += std::max(length, 0.0);
        least += std::max(length - LengthTextError, 0.0);
    }
    const double rate = fps.value_or(summary->fps);
    if (static_cast<double>(summary->videoFrames + lengths.size()) < least * rate * NeededShare)
        return QStringLiteral("The output holds %1 video frames where %2 s at %3 frames per second need %4.")
            .arg(summary->videoFrames)
            .arg(media, 0, 'f', 1)
            .arg(rate, 0, 'g', 5)
            .arg(std::llround(media * rate));
    return QString();
}

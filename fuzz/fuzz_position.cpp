// The "Pos:" position of the encoder's output. The input is a run's output: chunks separated by
// byte 0x01, each made text the way the read loop makes it (up to its first zero byte, 8-bit code
// page). Both stages follow the chunks; after every chunk the run position must be finite and be
// either the last one or the number its position text says, the joining position must never go
// down, and the bars must take the position without fault. ParsePosition on each chunk must give
// nothing or the finite number the C library reads from the whole text, and a plain decimal number
// with blanks around it must always parse.

#include "FuzzCheck.h"
#include "job/Progress.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// What the C library reads from `text`, when it reads all of it but blanks around it.
std::optional<double> cNumber(const QString& text) {
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.isEmpty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(latin.constData(), &end);
    if (end != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

void checkParse(const QString& text) {
    const std::optional<double> parsed = ParsePosition(text);
    if (parsed) {
        fuzz::require(std::isfinite(*parsed), "a position parsed as a number that is not finite");
        const std::optional<double> expected = cNumber(text);
        fuzz::require(expected && *expected == *parsed, "a position parsed as another number than its text");
    }
    static const QRegularExpression plain(QStringLiteral("\\A[ \\t]*-?[0-9]{1,40}(\\.[0-9]{1,40})?[ \\t]*\\z"));
    if (plain.match(text).hasMatch())
        fuzz::require(parsed.has_value(), "a plain decimal position did not parse");
}

QString chunkText(const QByteArray& raw) {
    const qsizetype zero = raw.indexOf('\0');
    return QString::fromLocal8Bit(zero < 0 ? raw : raw.first(zero));
}

void follow(JobStage stage, const QList<QString>& chunks) {
    PositionTracker tracker(stage);
    tracker.startRun();
    for (int i = 0; i < PositionTracker::SkippedChunks; ++i)
        tracker.take(QStringLiteral("Pos: 99.0s"));
    fuzz::require(tracker.runPosition() == 0, "one of the first chunks of a run moved the position");
    for (const QString& chunk : chunks) {
        const double before = tracker.runPosition();
        fuzz::require(tracker.take(chunk), "a chunk after the first ones was not read");
        const double now = tracker.runPosition();
        fuzz::require(std::isfinite(now), "the run position is not finite");
        if (now != before)
            fuzz::require(ParsePosition(tracker.positionText()) == now, "the run position is not its text's number");
        if (stage == JobStage::Joining)
            fuzz::require(now >= before, "the joining position went down");
        for (const double duration : {0.0, 1e-300, 0.1, 3723.4}) {
            const BarValues bars = ComputeBars(stage, now, duration, duration, 2 * duration);
            for (const std::optional<double>& value : {bars.current, bars.total})
                if (value)
                    BarShows(*value);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QString> chunks;
    for (const QByteArray& raw : input.split('\x01')) {
        chunks.append(chunkText(raw));
        checkParse(chunks.back());
    }
    follow(JobStage::Conversion, chunks);
    follow(JobStage::Joining, chunks);
    return 0;
}

/*
 * Turns the encoder's "Pos:" reports into the two bars, their texts and the remaining time.
 * PositionTracker skips the first chunks of a run and keeps the last position text. ComputeBars
 * maps the position onto each stage's share of the bars. ApplyBars clamps the values as a bar
 * would, and RemainingEstimate extrapolates from the total percentage.
 */
#include "job/Progress.h"

#include "protocol/EncoderLines.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <utility>

double Nearest(double x) {
    // nearbyint follows the rounding mode; make it ties-to-even whatever a library left behind.
    const int mode = std::fegetround();
    // The caller's rounding mode is restored afterwards, so other code is not affected.
    // Nearest(2.5) is 2 and Nearest(3.5) is 4.
    std::fesetround(FE_TONEAREST);
    const double result = std::nearbyint(x);
    std::fesetround(mode);
    return result;
}

BarValues ComputeBars(JobStage stage, double runPosition, double rowDuration, double doneDuration,
                      double totalDuration) {
    BarValues values;
    if (stage == JobStage::Conversion) {
        // Conversion example: position 30 of a 60 s row, with 100 of 400 s done, gives current 50
        // and total 130/400×50 = 16.25, shown as 16.
        if (rowDuration != 0)
            values.current = Nearest(runPosition / rowDuration * 100);
        if (totalDuration != 0)
            values.total = Nearest((doneDuration + runPosition) / totalDuration * 100 / 2);
    } else if (totalDuration != 0) {
        values.current = Nearest(runPosition / totalDuration * 100);
        // Joining: position 200 of 400 gives current 50 and total 25+50 = 75. The rounding happens
        // before 50 is added.
        values.total = Nearest(runPosition / totalDuration * 100 / 2) + 50;
    }
    return values;
}

std::optional<int> BarShows(double value) {
    // Written as a negation so that NaN is refused as well.
    if (!(value >= 0 && value <= 65535))
        return std::nullopt;
    return value > 100 ? 100 : static_cast<int>(value);
}

bool ApplyBars(const BarValues& values, ShownBars& shown) {
    for (const auto& [value, bar] :
         {std::pair{values.current, &shown.current}, std::pair{values.total, &shown.total}}) {
        if (!value)
            continue;
        const std::optional<int> shows = BarShows(*value);
        if (!shows)
            return false;
        *bar = *shows;
    }
    // The texts follow the bars even when a value was absent and its bar kept the old number.
    shown.currentText = QString::number(shown.current) + QLatin1Char('%');
    shown.totalText = QString::number(shown.total) + QLatin1Char('%');
    return true;
}

int RemainingEstimate(int elapsed, int totalPercent, int lastEstimate) {
    if (totalPercent == 0)
        return lastEstimate;
    // Example: 30 ticks at 25% gives 30/0.25 − 30 = 90 seconds left.
    return static_cast<int>(Nearest(elapsed / (totalPercent / 100.0) - elapsed));
}

std::optional<double> ParsePosition(const QString& text) {
    const QByteArray latin = text.trimmed().toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // One sign at most, taken here: the library's reading of signs is not the same everywhere.
    const bool negative = begin != end && *begin == '-';
    // A second sign, as in "+-1" or "--1", is refused here rather than left to from_chars.
    if (begin != end && (*begin == '+' || *begin == '-'))
        ++begin;
    if (begin == end || *begin == '+' || *begin == '-')
        return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    // from_chars also reads "inf" and "nan", and isfinite turns them away. A trailing character
    // makes stop fall short of end.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

void PositionTracker::startRun() {
    m_chunks = 0;
    m_runPosition = 0;
}

bool PositionTracker::take(const QString& chunk) {
    const bool read = m_chunks >= SkippedChunks;
    // Skipped chunks still count, so the twenty-first chunk of a run is the first one read.
    ++m_chunks;
    if (!read)
        return false;
    const QLatin1String tag(encoder_lines::PositionTag.data(), encoder_lines::PositionTag.size());
    const qsizetype pos = chunk.indexOf(tag);
    if (pos >= 0) {
        const QString rest = chunk.mid(pos + tag.size());
        const qsizetype s = rest.indexOf(QLatin1Char(encoder_lines::PositionUnit));
        // A chunk without the tag keeps the last text. A tag with no unit after it empties the
        // text, so the position stays where it was.
        m_positionText = s < 0 ? QString() : rest.left(s);
    }
    if (const std::optional<double> parsed = ParsePosition(m_positionText)) {
        // During conversion a lower position is taken as well; in the joining stage only a higher
        // one is.
        if (m_stage == JobStage::Conversion || *parsed > m_runPosition)
            m_runPosition = *parsed;
    }
    return true;
}

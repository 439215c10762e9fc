// The time text in both directions. The whole input, read as UTF-8, goes to ParseTimeText, whose
// result must be -1 for anything that is no time text and otherwise hours * 3600 + minutes * 60 +
// seconds as the C library reads those figures. The input's bytes also pick a number of seconds:
// any non-negative finite number must format without fault, and one up to 1e9 s must read back from
// its text to within 0.05 s.

#include "FuzzCheck.h"
#include "tasks/TimeText.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

const QRegularExpression& timeTextPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\A([0-9]+):([0-9]+):([0-9]+(?:\\.[0-9]*)?)\\z"));
    return pattern;
}

double cNumber(const QString& figures) {
    const QByteArray latin = figures.toLatin1();
    return std::strtod(latin.constData(), nullptr);
}

void checkParse(const QString& text) {
    const double parsed = ParseTimeText(text);
    const QRegularExpressionMatch match = timeTextPattern().match(text);
    if (!match.hasMatch()) {
        fuzz::require(parsed == -1, "a text that is no time text did not give -1");
        return;
    }
    const double expected =
        cNumber(match.captured(1)) * 3600 + cNumber(match.captured(2)) * 60 + cNumber(match.captured(3));
    fuzz::require(parsed == expected || std::abs(parsed - expected) <= 1e-9 * expected,
                  "a time text gave another number than its figures");
}

// The number of seconds the input stands for: raw bits, any size, or a whole number of seconds with
// a fraction (tiny ones and ones next to a tenths boundary included).
double secondsFrom(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
        const auto bits = input.ConsumeIntegral<std::uint64_t>();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return std::abs(value);
    }
    case 1:
        return input.ConsumeFloatingPointInRange<double>(0, 1e9);
    case 2: {
        const auto whole = input.ConsumeIntegralInRange<std::int64_t>(0, 1'000'000'000);
        return static_cast<double>(whole) + input.ConsumeProbability<double>();
    }
    default: {
        const auto whole = input.ConsumeIntegralInRange<std::int64_t>(0, 1'000'000'000);
        const int twentieths = input.ConsumeIntegralInRange<int>(0, 19);
        const double nudge = input.ConsumeFloatingPointInRange<double>(-1e-6, 1e-6);
        return std::max(0.0, static_cast<double>(whole) + twentieths * 0.05 + nudge);
    }
    }
}

void checkRoundTrip(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        return;
    const QString text = FormatTimeText(seconds);
    fuzz::require(timeTextPattern().match(text).hasMatch(), "a formatted number is no time text");
    if (seconds > 1e9)
        return;
    const double back = ParseTimeText(text);
    // Reading the figures back adds the rounding of one double sum to the 0.05 s of the tenths.
    const double slack = 4 * (std::nextafter(seconds, std::numeric_limits<double>::infinity()) - seconds);
    fuzz::require(std::abs(back - seconds) <= 0.05 + slack, "a time text does not read back within 0.05 s");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkParse(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    FuzzedDataProvider input(data, size);
    checkRoundTrip(secondsFrom(input));
    return 0;
}

#include "tasks/TimeText.h"

#include <cmath>
#include <cstdint>

namespace {
QString twoDigits(std::int64_t value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isWholeNumber(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!isDigit(c))
            return false;
    return true;
}

// Digits, optionally followed by "." and more digits; never a leading ".".
bool isDecimalNumber(QStringView text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return isWholeNumber(text);
    const QStringView fraction = text.mid(dot + 1);
    return isWholeNumber(text.left(dot)) && (fraction.isEmpty() || isWholeNumber(fraction));
}
} // namespace

QString FormatTimeText(double seconds) {
    // A negative or non-finite count (a clock gone wrong) reads as no time rather than as garbage.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    double whole = std::trunc(seconds);
    // The default rounding mode rounds halves to the even neighbour.
    auto tenths = static_cast<std::int64_t>(std::nearbyint((seconds - whole) * 10));
    if (tenths >= 10) {
        ++whole;
        tenths = 0;
    }
    // A length beyond every integer type (a broken file can claim one) still gets its hours: they
    // stay a double, and only the part below an hour becomes an integer.
    const auto withinHour = static_cast<std::int64_t>(std::fmod(whole, 3600));
    const QString hours = QString::number((whole - static_cast<double>(withinHour)) / 3600, 'f', 0);
    QString text = hours.rightJustified(2, QLatin1Char('0')) + QLatin1Char(':') + twoDigits(withinHour / 60) +
                   QLatin1Char(':') + twoDigits(withinHour % 60);
    if (tenths != 0)
        text += QLatin1Char('.') + QString::number(tenths);
    return text;
}

double ParseTimeText(const QString& text) {
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    if (first < 0)
        return -1;
    const qsizetype second = text.indexOf(QLatin1Char(':'), first + 1);
    if (second < 0)
        return -1;
    const QStringView view(text);
    const QStringView hours = view.left(first);
    const QStringView minutes = view.mid(first + 1, second - first - 1);
    const QStringView seconds = view.mid(second + 1);
    if (!isWholeNumber(hours) || !isWholeNumber(minutes) || !isDecimalNumber(seconds))
        return -1;
    // QStringView::toDouble always reads the C locale's "."; the checks above keep out signs,
    // exponents and blanks that it would otherwise accept.
    return hours.toDouble() * 3600 + minutes.toDouble() * 60 + seconds.toDouble();
}

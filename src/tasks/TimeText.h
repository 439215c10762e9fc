#pragma once

#include <QString>

// Time text: hours, minutes and seconds with at least two digits each, joined by ":", and a tenths
// figure after "." when it is not 0, for example 00:03:25.4 or 123:04:05.

// `seconds` (not negative) as time text. Tenths that round up to a whole second are carried into
// the seconds, so the text always reads back to within 0.05 s.
QString FormatTimeText(double seconds);

// The seconds a time text stands for, or -1 when `text` is no time text. The decimal separator is
// always ".", whatever the user's locale.
double ParseTimeText(const QString& text);

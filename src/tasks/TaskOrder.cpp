/*
 * Sorts task rows without moving them: CompareNaturally walks two names side by side, comparing
 * runs of digits by value and other characters after case folding. NameOrder and TimeOrder give
 * their keys to one stable sort of row indexes, and the caller reorders the rows by that list, so
 * rows that tie keep their old order.
 */
#include "tasks/TaskOrder.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace {
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The end of the run of digits that begins at `from`.
qsizetype digitsEnd(const QString& text, qsizetype from) {
    while (from < text.size() && isDigit(text[from]))
        ++from;
    return from;
}

// Two runs of digits by their value: leading zeros aside, the longer number is the larger one.
int compareNumbers(QStringView a, QStringView b) {
    // Zeros are stripped only down to one digit, so "000" and "0" both become "0" and compare
    // equal; "007" against "12" becomes "7" against "12", the shorter run, so -1.
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

template <typename Less> QList<int> stableOrder(qsizetype count, Less less) {
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}
} // namespace

int CompareNaturally(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype endA = digitsEnd(a, i);
            const qsizetype endB = digitsEnd(b, j);
            // Runs of equal value but different zeros, as in clip01 and clip1, fall through here,
            // and the walk goes on after each run, with i and j now at different offsets.
            if (const int order = compareNumbers(QStringView(a).mid(i, endA - i), QStringView(b).mid(j, endB - j)))
                return order;
            i = endA;
            j = endB;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is the beginning of the other: the shorter comes first.
    return int(i < a.size()) - int(j < b.size());
}

QList<int> NameOrder(const QStringList& names) {
    return stableOrder(names.size(), [&names](int a, int b) { return CompareNaturally(names[a], names[b]) < 0; });
}

QList<int> TimeOrder(const QList<QDateTime>& times) {
    return stableOrder(times.size(), [&times](int a, int b) { return times[a] < times[b]; });
}

QDateTime RecordingTime(const QDateTime& recorded, const QString& path) {
    return recorded.isValid() ? recorded : QFileInfo(path).lastModified();
}

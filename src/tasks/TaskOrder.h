#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The two orders the task list can be sorted in. Both are stable: rows that compare equal keep the
// order they had.

// Names as people count them: runs of digits compare by their value (clip2 before clip10), the rest
// without regard to letter case. Negative, zero or positive as `a` comes before, with or after `b`.
int CompareNaturally(const QString& a, const QString& b);

// The rows' indexes in the order of their file names (`names`, one per row).
QList<int> NameOrder(const QStringList& names);

// The rows' indexes in the order of their recording times, earliest first.
QList<int> TimeOrder(const QList<QDateTime>& times);

// When a clip was recorded: the time its container names (`recorded`, invalid when it names none),
// else the last change of the file at `path`.
QDateTime RecordingTime(const QDateTime& recorded, const QString& path);

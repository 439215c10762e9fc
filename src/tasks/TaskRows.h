#pragma once

#include "tasks/TaskRecord.h"

class QTreeWidgetItem;

// The texts of one task list row: the caption in column 0, sub-items 0 to 2 in the columns
// "Length", "Size" and "Status", sub-items 3 to 9 kept on the row without a column.
inline constexpr int SubItemCount = 10;

// What a row keeps beside its texts, in roles of column 0, so it goes wherever the row goes: when its
// clip was recorded (a QDateTime), and the number its picture was asked for under.
inline constexpr int RecordingTimeRole = Qt::UserRole + 20;
inline constexpr int PictureIdRole = Qt::UserRole + 21;

QString SubItemText(const QTreeWidgetItem& row, int subItem);
void SetSubItemText(QTreeWidgetItem& row, int subItem, const QString& text);

// A new row with caption `caption` and ten empty sub-items.
QTreeWidgetItem* NewTaskRow(const QString& caption);

// Fills the fields of `record` named by `which` from `row` (-2 all, -1 the caption, 0 to 9 one
// sub-item, with its seconds for the time texts 0 and 5 to 9); other fields keep their values.
void ReadRowRecord(const QTreeWidgetItem& row, int which, ltvItemData& record);
// Writes the texts of `record` named by `which` into `row`; seconds are never stored.
void WriteRowRecord(QTreeWidgetItem& row, int which, const ltvItemData& record);

// The record AddTaskFile gives a newly probed file.
ltvItemData NewTaskRecord(const QString& path, const QString& lengthText, const QString& frameSize);

/*
 * Maps a task record onto a QTreeWidgetItem. Sub-items 0 to 2 go to the visible columns 1 to 3,
 * and the others go to data roles of column 0. The one switch in field() serves reading and
 * writing alike, so both use the same sub-item numbers. Reading recomputes the seconds from the
 * time texts with ParseTimeText; writing stores texts only.
 */
#include "tasks/TaskRows.h"

#include "base/Paths.h"
#include "tasks/TimeText.h"

#include <QTreeWidgetItem>

namespace {
// Sub-items 0 to 2 are shown in columns 1 to 3; the rest live in item data roles of column 0.
constexpr int ShownSubItems = 3;
// Sub-item n uses role UserRole + 1 + n, so sub-items 3 to 9 take UserRole + 4 to + 10, below
// RecordingTimeRole and PictureIdRole.
constexpr int HiddenSubItemRole = Qt::UserRole + 1;

// The text field of `record` that sub-item `subItem` holds (const or not, as `record` is).
template <typename Record> auto& field(Record& record, int subItem) {
    switch (subItem) {
    case 0:
        return record.LengthText;
    case 1:
        return record.FrameSize;
    case 2:
        return record.Status;
    case 3:
        return record.Title;
    case 4:
        return record.Reserved4;
    default:
        // Sub-items 5 to 9 give ReservedTime[0] to [4]; the callers pass only 0 to SubItemCount -
        // 1, so the index stays within the array.
        return record.ReservedTime[static_cast<std::size_t>(subItem - 5)];
    }
}

bool isSubItem(int which) {
    return which >= 0 && which < SubItemCount;
}

// The time texts of a record and their seconds: the length and the five reserved times.
double* secondsOf(ltvItemData& record, int subItem) {
    // Sub-items 1 to 4 are plain texts, so they get null and readSubItem sets no seconds for them.
    if (subItem == 0)
        return &record.LengthSeconds;
    if (subItem >= 5 && subItem < SubItemCount)
        return &record.ReservedSeconds[static_cast<std::size_t>(subItem - 5)];
    return nullptr;
}

void readSubItem(const QTreeWidgetItem& row, int subItem, ltvItemData& record) {
    field(record, subItem) = SubItemText(row, subItem);
    if (double* seconds = secondsOf(record, subItem))
        *seconds = ParseTimeText(field(record, subItem));
}
} // namespace

QString SubItemText(const QTreeWidgetItem& row, int subItem) {
    // Status, sub-item 2, is therefore column 3.
    if (subItem < ShownSubItems)
        return row.text(subItem + 1);
    return row.data(0, HiddenSubItemRole + subItem).toString();
}

void SetSubItemText(QTreeWidgetItem& row, int subItem, const QString& text) {
    if (subItem < ShownSubItems)
        row.setText(subItem + 1, text);
    else
        row.setData(0, HiddenSubItemRole + subItem, text);
}

QTreeWidgetItem* NewTaskRow(const QString& caption) {
    auto* row = new QTreeWidgetItem;
    row->setText(0, caption);
    for (int subItem = 0; subItem < SubItemCount; ++subItem)
        SetSubItemText(*row, subItem, QString());
    return row;
}

void ReadRowRecord(const QTreeWidgetItem& row, int which, ltvItemData& record) {
    // Any `which` other than -2, -1 or 0 to 9 leaves `record` as it was.
    if (which == WhichAll || which == WhichCaption)
        record.FilePath = row.text(0);
    if (which == WhichAll) {
        for (int subItem = 0; subItem < SubItemCount; ++subItem)
            readSubItem(row, subItem, record);
    } else if (isSubItem(which)) {
        readSubItem(row, which, record);
    }
}

void WriteRowRecord(QTreeWidgetItem& row, int which, const ltvItemData& record) {
    if (which == WhichAll || which == WhichCaption)
        row.setText(0, record.FilePath);
    if (which == WhichAll) {
        for (int subItem = 0; subItem < SubItemCount; ++subItem)
            SetSubItemText(row, subItem, field(record, subItem));
    } else if (isSubItem(which)) {
        SetSubItemText(row, which, field(record, which));
    }
}

ltvItemData NewTaskRecord(const QString& path, const QString& lengthText, const QString& frameSize) {
    ltvItemData record;
    record.FilePath = path;
    record.LengthText = lengthText;
    // The seconds are set here from the text, the same way ReadRowRecord would derive them, so a
    // new record is complete before it is written.
    record.LengthSeconds = ParseTimeText(lengthText);
    record.FrameSize = frameSize;
    record.Status = StatusOK;
    // The title is the file name part of the path without its extension, as the Paths helpers
    // split it.
    record.Title = NameWithoutExtension(FileNamePart(path));
    return record;
}

/*
 * Unit tests for the task-list rules: planning moves of selected rows, widening a column, ordering
 * file names, reading media dates, accepting file types, reading list files, building the
 * not-added message and copying fields between a tree row and its record. The row helpers model
 * moving selected rows as adjacent swaps made one at a time, then apply a TMovePlan as
 * erase-and-insert steps, so the two results can be compared. Each `_data` function fills a table
 * that QTest feeds, one row at a time, to the test function of the same name.
 */
#include "support/ProgramFolder.h"
#include "support/TestMain.h"
#include "tasks/MediaProbe.h"
#include "tasks/TaskListRules.h"
#include "tasks/TaskOrder.h"
#include "tasks/TaskRows.h"
#include "tasks/TaskSources.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

#include <memory>
#include <utility>

using testing::dataRow;

namespace {
using Row = std::pair<int, bool>; // label, selected

// The list as the row-by-row exchanges leave it, step by step as the toolbar buttons are described.
std::vector<Row> exchangeUp(std::vector<Row> rows) {
    // Ascending order makes each selected row swap its label with the row above and pass its
    // selection up, so A B* C* becomes B* A C* and then B* C* A; a selected row at index 0 has no
    // row above and never starts a swap itself.
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].second) {
            std::swap(rows[i].first, rows[i - 1].first);
            rows[i - 1].second = true;
            rows[i].second = false;
        }
    return rows;
}

// Counting n down from the size and using i = n - 2 visits the pairs bottom first without letting
// an unsigned index wrap below zero; for zero or one row the loop does not run.
std::vector<Row> exchangeDown(std::vector<Row> rows) {
    for (std::size_t n = rows.size(); n >= 2; --n)
        if (const std::size_t i = n - 2; rows[i].second) {
            std::swap(rows[i].first, rows[i + 1].first);
            rows[i + 1].second = true;
            rows[i].second = false;
        }
    return rows;
}

// Each move removes the label at `from` and reinserts it at `to`, in plan order, so a later move's
// indices refer to the list left by the earlier moves; selection flags come from `plan.selected`
// by final position, which must have an entry per row.
std::vector<Row> applyPlan(const std::vector<Row>& rows, const TMovePlan& plan) {
    std::vector<int> labels;
    for (const Row& row : rows)
        labels.push_back(row.first);
    for (const TRowMove& move : plan.moves) {
        const int label = labels[static_cast<std::size_t>(move.from)];
        labels.erase(labels.begin() + move.from);
        labels.insert(labels.begin() + move.to, label);
    }
    std::vector<Row> result;
    for (std::size_t i = 0; i < labels.size(); ++i)
        result.emplace_back(labels[i], plan.selected[i]);
    return result;
}

// Builds the failure text as one letter per label, starting at A, with a star after selected rows;
// {(0,true),(1,false)} gives "A* B ".
QString describe(const std::vector<Row>& rows) {
    QString text;
    for (const Row& row : rows)
        text += QChar(u'A' + row.first) + QString(row.second ? QStringLiteral("* ") : QStringLiteral(" "));
    return text;
}
} // namespace

class TestTaskRules : public QObject {
    Q_OBJECT

private slots:
    // The moves must give exactly what the exchanges one row after the other give, for every
    // selection of lists of up to nine rows.
    void movePlansMatchTheExchanges() {
        // Covers every selection of every list from 0 to 9 rows, 1023 lists in all; bit i of the
        // mask selects row i, so count 3 with mask 5 selects rows 0 and 2.
        for (int count = 0; count <= 9; ++count) {
            for (int mask = 0; mask < (1 << count); ++mask) {
                std::vector<Row> rows;
                std::vector<bool> selected;
                for (int i = 0; i < count; ++i) {
                    rows.emplace_back(i, (mask >> i) & 1);
                    // The flags are kept a second time as a plain vector<bool> because the
                    // planners take the selection alone.
                    selected.push_back((mask >> i) & 1);
                }
                const std::vector<Row> up = applyPlan(rows, PlanMoveUp(selected));
                QVERIFY2(up == exchangeUp(rows), qPrintable(QStringLiteral("Up on ") + describe(rows) +
                                                            QStringLiteral("gives ") + describe(up)));
                const std::vector<Row> down = applyPlan(rows, PlanMoveDown(selected));
                QVERIFY2(down == exchangeDown(rows), qPrintable(QStringLiteral("Down on ") + describe(rows) +
                                                                QStringLiteral("gives ") + describe(down)));
            }
        }
    }

    // Rows 100 to 8999 form one block of 8,900 selected rows out of 10,000; the plan must shift
    // the block with a single move in each direction.
    void aSelectedBlockIsOneMove() {
        std::vector<bool> selected(10'000, false);
        std::fill(selected.begin() + 100, selected.begin() + 9'000, true);
        QCOMPARE(PlanMoveUp(selected).moves.size(), std::size_t(1));
        QCOMPARE(PlanMoveDown(selected).moves.size(), std::size_t(1));
    }

    // The expected values fit width + share × delta / 100 rounded half to even; for example 351 +
    // 49 × 50 / 100 = 375.5 gives 376, while 350 + 24.5 = 374.5 gives 374.
    void columnWidths_data() {
        testing::columns<int, int, int, int>({"width", "share", "delta", "expected"});
        QTest::newRow("100 wider, first column") << 350 << 49 << 100 << 399;
        QTest::newRow("100 wider, last column") << 150 << 19 << 100 << 169;
        QTest::newRow("half up to even") << 350 << 49 << 50 << 374;   // 374.5
        QTest::newRow("half down to even") << 351 << 49 << 50 << 376; // 375.5
        QTest::newRow("below half") << 90 << 17 << 1 << 90;           // 90.17
        QTest::newRow("above half") << 90 << 17 << 3 << 91;           // 90.51
        QTest::newRow("narrower") << 350 << 49 << -100 << 301;
        QTest::newRow("narrower, half to even") << 350 << 49 << -50 << 326;   // 325.5
        QTest::newRow("narrower, half to even 2") << 351 << 49 << -50 << 326; // 326.5
        QTest::newRow("no change") << 80 << 15 << 0 << 80;
    }
    void columnWidths() {
        QFETCH(int, width);
        QFETCH(int, share);
        QFETCH(int, delta);
        QTEST(GrownColumnWidth(width, share, delta), "expected");
    }

    // Names as people count; equal names keep their order (the letters give the expected order).
    void nameOrder_data() {
        // The expected order lists the original indices as letters in sorted order; clip10, clip2,
        // clip1 sort as clip1 (c), clip2 (b), clip10 (a), giving "cba", and v02 and v2 compare
        // equal, so they keep their input order.
        testing::columns<QStringList, QString>({"names", "order"});
        dataRow("numbers by value", QStringList{"clip10.mp4", "clip2.mp4", "clip1.mp4"}, "cba");
        dataRow("a camera's count passing 9999", QStringList{"MVI_9999.MOV", "MVI_0001.MOV", "MVI_9998.MOV"}, "bca");
        dataRow("letter case aside, stable", QStringList{"b.avi", "B.avi", "a.avi", "A.avi"}, "cdab");
        dataRow("leading zeros aside, stable", QStringList{"v02.avi", "v2.avi", "v1.avi"}, "cab");
        dataRow("a name that begins another comes first", QStringList{"clip1a.avi", "clip1.avi", "clip.avi"}, "cba");
        dataRow("numbers longer than any integer",
                QStringList{"99999999999999999999999.avi", "100000000000000000000000.avi"}, "ab");
        dataRow("digits against letters", QStringList{"clipb", "clip2", "clipa"}, "bca");
    }
    void nameOrder() {
        QFETCH(QStringList, names);
        QString order;
        // NameOrder returns indices into the input list, each turned here into a letter with index
        // 0 as a.
        for (int index : NameOrder(names))
            order += QLatin1Char(char('a' + index));
        QTEST(order, "order");
    }

    // The dates MediaInfo writes, as the instants they name; times without a zone are local.
    void mediaDates_data() {
        testing::columns<QString, QDateTime>({"text", "at"});
        // Every zoned row names this one instant; 19:30:11+01:00 and 13:30:11-05:00 are both
        // 18:30:11 UTC, and since the expected value has no milliseconds, the .250 fraction must
        // not change the result.
        const QDateTime utc(QDate(2026, 12, 1), QTime(18, 30, 11), Qt::UTC);
        dataRow("zone after", "2026-12-01 18:30:11 UTC", utc);
        dataRow("zone before", "UTC 2026-12-01 18:30:11", utc);
        dataRow("ISO with an offset", "2026-12-01T19:30:11+01:00", utc);
        dataRow("offset without colon, fraction", "2026-12-01T13:30:11.250-0500", utc);
        dataRow("several values", "2026-12-01 18:30:11 UTC / 2020-01-01 00:00:00 UTC", utc);
        dataRow("local time", "2026-12-01 18:30:11", QDateTime(QDate(2026, 12, 1), QTime(18, 30, 11)));
        dataRow("date alone", "2026-12-01", QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        // Both epoch zeros and an impossible day are expected to give an invalid date rather than
        // a real instant.
        dataRow("a muxer's zero of 1904", "UTC 1904-01-01 00:00:00", QDateTime());
        dataRow("the zero of 1970", "1970-01-01 00:00:00 UTC", QDateTime());
        dataRow("no such day", "2026-02-30 10:00:00 UTC", QDateTime());
        dataRow("no date", "", QDateTime());
        dataRow("words", "Tue Dec 1 2026", QDateTime());
    }
    void mediaDates() {
        QFETCH(QString, text);
        QFETCH(QDateTime, at);
        const QDateTime parsed = ParseMediaDate(text);
        // Validity is compared first so rows that expect no date never compare epoch values; for
        // valid rows, comparing milliseconds checks the instant whatever zone the parsed value
        // carries.
        QCOMPARE(parsed.isValid(), at.isValid());
        if (at.isValid())
            QCOMPARE(parsed.toMSecsSinceEpoch(), at.toMSecsSinceEpoch());
    }

    // Only the text after the last dot of the file name counts, matched without regard to case
    // against the list passed below; .flv is not in that list, and a dot in a folder name gives no
    // extension.
    void supportedFiles_data() {
        testing::columns<QString, bool>({"path", "supported"});
        QTest::newRow("upper case") << "/v/CLIP.AVI" << true;
        QTest::newRow("two dots") << "/v/a.b.mpeg" << true;
        QTest::newRow("no extension") << "/v/clip" << false;
        QTest::newRow("another after") << "/v/clip.avi.txt" << false;
        QTest::newRow("save type only") << "/v/clip.flv" << false;
        QTest::newRow("dot in the folder") << "/v.avi/clip" << false;
        QTest::newRow("every type") << "/v/x.vob" << true;
        QTest::newRow("just a dot") << "/v/clip." << false;
    }
    void supportedFiles() {
        QFETCH(QString, path);
        QTEST(IsSupportedFile(path, {".avi", ".mpg", ".mpeg", ".mp4", ".wmv", ".mov", ".vob", ".asf"}), "supported");
    }

    // Lines split on LF, with a CR before it dropped; spaces are kept, a blank line between line
    // ends is kept, but nothing is added after the final line end, and bytes are read as UTF-8.
    void listFileLines_data() {
        testing::columns<QByteArray, QStringList>({"content", "lines"});
        QTest::newRow("line ends") << QByteArray("/a.avi\n/b c.avi\n") << QStringList{"/a.avi", "/b c.avi"};
        QTest::newRow("no last line end") << QByteArray("/a.avi\n/b.avi") << QStringList{"/a.avi", "/b.avi"};
        QTest::newRow("carriage returns") << QByteArray("/a.avi\r\n/b.avi\r\n") << QStringList{"/a.avi", "/b.avi"};
        QTest::newRow("blanks kept") << QByteArray(" /a.avi \n\n") << QStringList{" /a.avi ", ""};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("utf-8") << QByteArray("/v/\xc3\xa9t\xc3\xa9.avi\n") << QStringList{"/v/été.avi"};
    }
    void listFileLines() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("LIST.TMP"));
        testing::writeFile(path, content);
        // Starting with a value already in the list shows that a successful read replaces the list
        // rather than appending to it.
        QStringList read{"left over"};
        QString error;
        QVERIFY(ReadListFile(path, read, error));
        QTEST(read, "lines");
    }

    // A missing file and a directory must both fail with an error text and leave the list empty.
    void unreadableListFiles() {
        QTemporaryDir dir;
        QStringList lines;
        QString error;
        QVERIFY(!ReadListFile(dir.filePath(QStringLiteral("missing.tmp")), lines, error));
        QVERIFY(!error.isEmpty());
        error.clear();
        QVERIFY(!ReadListFile(dir.path(), lines, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(lines.isEmpty());
    }

    // Only a file name ending in .tmp, in any case, counts; a .tmp folder or a further extension
    // does not.
    void listFileArgument() {
        QVERIFY(IsListFile(QStringLiteral("/t/LIST.TMP")));
        QVERIFY(IsListFile(QStringLiteral("list.tmp")));
        QVERIFY(!IsListFile(QStringLiteral("list.tmp.avi")));
        QVERIFY(!IsListFile(QStringLiteral("/t.tmp/list")));
    }

    // One file gives the singular title and text; with 25 files, 20 are listed, each as "path -
    // reason.", and the rest are counted in a closing "... and 5 more." line.
    void notAddedMessage() {
        QCOMPARE(NotAddedTitle(1), QStringLiteral("File Not Added"));
        QCOMPARE(NotAddedText({{"/v/a.avi", "the file is empty"}}),
                 QStringLiteral("The following file has not been added to the Task List:\n\n"
                                "/v/a.avi - the file is empty."));
        QList<TNotAddedFile> many;
        for (int i = 0; i < 25; ++i)
            many.append({QStringLiteral("/v/%1.avi").arg(i), QStringLiteral("the file cannot be opened")});
        const QString text = NotAddedText(many);
        QCOMPARE(NotAddedTitle(25), QStringLiteral("Files Not Added"));
        QVERIFY(text.startsWith(QStringLiteral("The following files have not been added to the Task List:\n")));
        QVERIFY(text.contains(QStringLiteral("/v/19.avi - the file cannot be opened.")));
        QVERIFY(!text.contains(QStringLiteral("/v/20.avi")));
        QVERIFY(text.endsWith(QStringLiteral("\n... and 5 more.")));
    }

    // Each which-code reads and writes exactly its own fields; seconds come from the time texts.
    void recordWhichCodes() {
        // The row is never added to a tree, so the unique_ptr owns it and deletes it when the test
        // ends.
        std::unique_ptr<QTreeWidgetItem> row(NewTaskRow(QStringLiteral("/v/a.avi")));
        ltvItemData full;
        full.FilePath = QStringLiteral("/v/b.avi");
        full.LengthText = QStringLiteral("00:01:02.5");
        full.FrameSize = QStringLiteral("64x48");
        full.Status = QStringLiteral("OK");
        full.Reserved4 = QStringLiteral("r4");
        // Reserved times hold 5 to 9 seconds, so reading which-code 5 + k must give
        // ReservedSeconds[k] = 5 + k, e.g. code 7 gives index 2 and 7.0.
        for (int k = 0; k < 5; ++k)
            full.ReservedTime[static_cast<std::size_t>(k)] = QStringLiteral("00:00:0%1").arg(k + 5);
        WriteRowRecord(*row, WhichAll, full);
        // The list shows path, length, size and status in its four columns.
        QCOMPARE((QStringList{row->text(0), row->text(1), row->text(2), row->text(3)}),
                 (QStringList{"/v/b.avi", "00:01:02.5", "64x48", "OK"}));

        // Each code is read into a fresh record whose path and status are preset to "untouched",
        // so a field that code does not own must come back unchanged.
        for (int which = WhichCaption; which < SubItemCount; ++which) {
            ltvItemData one;
            one.FilePath = QStringLiteral("untouched");
            one.Status = QStringLiteral("untouched");
            ReadRowRecord(*row, which, one);
            QCOMPARE(one.FilePath, which == WhichCaption ? full.FilePath : QStringLiteral("untouched"));
            QCOMPARE(one.Status, which == WhichStatus ? QStringLiteral("OK") : QStringLiteral("untouched"));
            // Only code 0 parses the length, 00:01:02.5 being 60 + 2.5 = 62.5 seconds; every other
            // code must leave the record's -1.0.
            QCOMPARE(one.LengthSeconds, which == 0 ? 62.5 : -1.0);
            if (which >= 5)
                QCOMPARE(one.ReservedSeconds[static_cast<std::size_t>(which - 5)], double(which));
        }

        // Writing with the status code must change column 3 only, and the path in this record must
        // reach column 0 only when the caption code is written.
        ltvItemData status;
        status.FilePath = QStringLiteral("/not/written.avi");
        status.Status = StatusConverting;
        WriteRowRecord(*row, WhichStatus, status);
        QCOMPARE((QStringList{row->text(0), row->text(3)}), (QStringList{"/v/b.avi", StatusConverting}));
        WriteRowRecord(*row, WhichCaption, status);
        QCOMPARE(row->text(0), QStringLiteral("/not/written.avi"));
        // Sub-item 4 still holds Reserved4 from the full write, since neither later write may
        // touch it.
        QCOMPARE(SubItemText(*row, 4), QStringLiteral("r4"));
    }

    // The title is the file name without its last extension; a name that is only ".avi" gives an
    // empty title.
    void newRecord_data() {
        testing::columns<QString, QString>({"path", "title"});
        dataRow("plain", "/v/clip.avi", "clip");
        dataRow("no dot", "/v/clip", "clip");
        dataRow("two dots", "/v/my.clip.avi", "my.clip");
        dataRow("dot in folder", "/v.d/clip", "clip");
        dataRow("hidden name", "/v/.avi", "");
    }
    void newRecord() {
        QFETCH(QString, path);
        // The length text 00:00:01.5 must become 1.5 seconds, and a new record starts with status
        // OK.
        const ltvItemData record = NewTaskRecord(path, QStringLiteral("00:00:01.5"), QStringLiteral("x"));
        QTEST(record.Title, "title");
        QCOMPARE(record.Status, StatusOK);
        QCOMPARE(record.LengthSeconds, 1.5);
        QCOMPARE(record.FrameSize, QStringLiteral("x"));
    }
};

// Because Q_OBJECT is used in this .cpp file, its moc output is included after the class so the
// slots are registered.
TESSALY_TEST_MAIN(TestTaskRules)
#include "tst_task_rules.moc"

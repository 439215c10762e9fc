#include "tasks/TaskList.h"

#include "base/BusyState.h"
#include "base/Paths.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "tasks/MediaProbe.h"
#include "tasks/TaskOrder.h"
#include "tasks/TaskRows.h"
#include "tasks/TaskSources.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelection>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace {
// Runs `f` when the scope ends, however it ends.
template <typename F> class TAtExit {
public:
    explicit TAtExit(F f) : m_f(std::move(f)) {}
    TAtExit(const TAtExit&) = delete;
    TAtExit& operator=(const TAtExit&) = delete;
    ~TAtExit() { m_f(); }

private:
    F m_f;
};

// Shares of a width change for the columns "Input File", "Length" and "Size"; "Status" takes what
// they leave.
constexpr int ColumnShares[] = {49, 17, 15};
constexpr int SharingColumns = 3;

QTreeWidgetItem* rowAt(const QTreeWidget* list, int index) {
    QTreeWidgetItem* row = list->topLevelItem(index);
    if (!row)
        throw platform::TessalyError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return row;
}

// Which rows are selected, read from the selection's ranges: asking for the selected rows one by
// one costs more than the whole move for a selection made of many single rows.
std::vector<bool> selectionFlags(const QTreeWidget* list) {
    std::vector<bool> flags(static_cast<std::size_t>(list->topLevelItemCount()), false);
    for (const QItemSelectionRange& range : list->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            flags[static_cast<std::size_t>(row)] = true;
    return flags;
}

// The selected rows' indexes, ascending.
QList<int> selectedRows(const QTreeWidget* list) {
    const std::vector<bool> flags = selectionFlags(list);
    QList<int> rows;
    for (std::size_t row = 0; row < flags.size(); ++row)
        if (flags[row])
            rows << static_cast<int>(row);
    return rows;
}

// Selects the rows flagged in `selected`, one range per run, and makes row `focused` (if any) the
// current one: a selection of many pieces kept up to date through each move of a row would cost far
// more than the moves.
void selectRows(QTreeWidget* list, const std::vector<bool>& selected, int focused) {
    QItemSelection selection;
    const int count = static_cast<int>(selected.size());
    for (int row = 0; row < count;) {
        if (!selected[static_cast<std::size_t>(row)]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < count && selected[static_cast<std::size_t>(row)])
            ++row;
        selection.select(list->model()->index(first, 0), list->model()->index(row - 1, 0));
    }
    QItemSelectionModel* model = list->selectionModel();
    if (focused >= 0)
        model->setCurrentIndex(list->model()->index(focused, 0), QItemSelectionModel::NoUpdate);
    model->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Moves whole rows instead of exchanging their texts pair by pair: the same list results, at the
// cost of one move per run of selected rows. The focused row stays the same row number.
void applyMovePlan(QTreeWidget* list, const TMovePlan& plan) {
    const int focused = list->currentIndex().row();
    list->selectionModel()->clearSelection();
    for (const TRowMove& move : plan.moves)
        list->insertTopLevelItem(move.to, list->takeTopLevelItem(move.from));
    selectRows(list, plan.selected, focused);
}
} // namespace

TTaskList::TTaskList(QWidget* parent, QWidget* owner, TBusyState& busy, const QStringList& supportedExtensions)
    : QObject(parent), m_list(new QTreeWidget(parent)), m_owner(owner), m_busy(busy), m_extensions(supportedExtensions),
      m_pictures(new TClipPictures(this)), m_plainIcon(PlainClipIcon()) {
    m_list->setObjectName(QStringLiteral("ltvTask"));
    m_list->setAccessibleName(QStringLiteral("Task List"));
    m_list->setColumnCount(4);
    m_list->setHeaderLabels(
        {QStringLiteral("Input File"), QStringLiteral("Length"), QStringLiteral("Size"), QStringLiteral("Status")});
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(false);
    m_list->setAllColumnsShowFocus(true);
    // Rows as tall as a clip's picture.
    m_list->setIconSize(PictureBox);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    m_list->header()->setHighlightSections(false);
    // "Status" takes the width the other columns leave, so it reaches the list's right edge and the
    // list needs no scroll bar across while they fit.
    m_list->header()->setSectionResizeMode(SharingColumns, QHeaderView::Stretch);
    m_list->header()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgb(243,243,243); border: none;"
                       " border-right: 1px solid rgb(214,214,214); border-bottom: 1px solid rgb(214,214,214);"
                       " padding: 3px 5px; }"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &TTaskList::AddNextQueued);
    connect(m_pictures, &TClipPictures::pictureReady, this, [this](quint64 id, const QImage& picture) {
        if (QTreeWidgetItem* row = m_pictureRows.take(id))
            row->setIcon(0, PictureIcon(picture));
    });
    // A clip whose picture cannot be made keeps the plain icon; it is no fault of the list.
    connect(m_pictures, &TClipPictures::pictureFailed, this, [this](quint64 id) { m_pictureRows.remove(id); });
}

int TTaskList::Count() const {
    return m_list->topLevelItemCount();
}

bool TTaskList::HasSelection() const {
    return m_list->selectionModel()->hasSelection();
}

QList<int> TTaskList::SelectedRows() const {
    return selectedRows(m_list);
}

void TTaskList::ReadTaskRecord(int index, int which, ltvItemData& record) const {
    ReadRowRecord(*rowAt(m_list, index), which, record);
}

void TTaskList::WriteTaskRecord(int index, int which, const ltvItemData& record) {
    QTreeWidgetItem* row = rowAt(m_list, index);
    if ((which == WhichAll || which == WhichCaption) && row->text(0) != record.FilePath) {
        m_captions.remove(row->text(0));
        m_captions.add(record.FilePath);
    }
    WriteRowRecord(*row, which, record);
}

void TTaskList::BeginAddOperation() {
    ++m_addOperations;
}

void TTaskList::EndAddOperation() {
    if (--m_addOperations > 0 || m_notAdded.isEmpty())
        return;
    const QList<TNotAddedFile> files = std::exchange(m_notAdded, {});
    ShowMessage(NotAddedText(files), NotAddedTitle(files.size()));
}

void TTaskList::ShowMessage(const QString& text, const QString& title) {
    if (!m_startingUp) {
        platform::MessageBox(m_owner, text, title, platform::MsgIcon::Information, platform::Ok);
        return;
    }
    // The first pass of the event loop comes after the window has been shown.
    QTimer::singleShot(0, this, [this, text, title] {
        platform::MessageBox(m_owner, text, title, platform::MsgIcon::Information, platform::Ok);
    });
}

void TTaskList::AddTaskFile(const QString& given) {
    // A relative name (a command line's, for one) stands for the file where the program started, and
    // the encoder must never take a name such as "-o.avi" for an option.
    const QString path = QFileInfo(given).isRelative() ? QFileInfo(given).absoluteFilePath() : given;
    BeginAddOperation();
    const TAtExit end([this] { EndAddOperation(); });
    emit adding();
    if (m_captions.contains(path) &&
        platform::MessageBox(m_owner,
                             QStringLiteral("This file has been added to the Task List already. Are you sure "
                                            "to add it again?"),
                             QStringLiteral("Already Listed"), platform::MsgIcon::Question,
                             platform::Yes | platform::No) != platform::Yes)
        return;

    QTreeWidgetItem* row = NewTaskRow(path);
    m_list->addTopLevelItem(row);
    m_captions.add(path);
    const TMediaProbe probe = ProbeMedia(path);
    if (probe.Failure != TProbeFailure::None) {
        // Every later read of the row expects a length; a file without one does not stay.
        m_captions.remove(path);
        delete row;
        m_notAdded.append({path, ProbeFailureText(probe.Failure)});
        return;
    }
    const ltvItemData record = NewTaskRecord(path, probe.LengthText, probe.FrameSize);
    WriteTaskRecord(m_list->indexOfTopLevelItem(row), WhichAll, record);
    row->setData(0, RecordingTimeRole, RecordingTime(probe.RecordedAt, path));
    RequestPicture(row, record.LengthSeconds);
}

void TTaskList::RequestPicture(QTreeWidgetItem* row, double lengthSeconds) {
    const quint64 id = ++m_lastPictureId;
    row->setData(0, PictureIdRole, id);
    const QImage cached = m_pictures->Request(id, row->text(0), lengthSeconds);
    if (!cached.isNull()) {
        row->setIcon(0, PictureIcon(cached));
        return;
    }
    row->setIcon(0, m_plainIcon);
    m_pictureRows.insert(id, row);
}

void TTaskList::ForgetPicture(const QTreeWidgetItem* row) {
    const quint64 id = row->data(0, PictureIdRole).toULongLong();
    if (m_pictureRows.remove(id))
        m_pictures->Cancel(id);
}

void TTaskList::StopPictures() {
    m_pictures->CancelAll();
    m_pictureRows.clear();
}

void TTaskList::AddTaskFolder(const QString& folder) {
    const QString base = WithTrailingBackslash(folder);
    QStringList files;
    for (const QString& name : SupportedFolderFiles(folder, m_extensions))
        files << base + name;
    // Before the window is up nothing needs to repaint between the files.
    if (!m_startingUp) {
        Enqueue(files);
        return;
    }
    BeginAddOperation();
    const TAtExit end([this] { EndAddOperation(); });
    for (const QString& file : std::as_const(files))
        AddTaskFile(file);
}

void TTaskList::AddDroppedPaths(const QStringList& paths) {
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            AddTaskFolder(path);
        else if (IsSupportedFile(path, m_extensions))
            Enqueue({path});
    }
}

void TTaskList::Enqueue(const QStringList& files) {
    if (files.isEmpty())
        return;
    if (m_queue.isEmpty()) {
        // One add operation and one busy spell for the whole queue: the list accepts no other change
        // meanwhile, and the files left out are reported once, at its end.
        BeginAddOperation();
        m_queueBusy.emplace(m_busy, TBusyState::Work::FolderAdd);
        m_next.start();
    }
    m_queue += files;
}

void TTaskList::AddNextQueued() {
    AddTaskFile(m_queue.takeFirst());
    if (!m_queue.isEmpty()) {
        m_next.start();
        return;
    }
    EndAddOperation();
    m_queueBusy.reset();
}

void TTaskList::AddStartupPaths(const QStringList& arguments) {
    if (arguments.isEmpty())
        return;
    m_startingUp = true;
    const TAtExit started([this] { m_startingUp = false; });
    BeginAddOperation();
    const TAtExit end([this] { EndAddOperation(); });
    QStringList paths = arguments;
    if (IsListFile(arguments.first())) {
        QString error;
        if (!ReadListFile(arguments.first(), paths, error)) {
            ShowMessage(UnreadableListFileText(arguments.first(), error), UnreadableListFileTitle());
            return;
        }
    }
    for (const QString& path : std::as_const(paths)) {
        const QFileInfo info(path);
        if (info.isFile() && IsSupportedFile(path, m_extensions))
            AddTaskFile(path);
        else if (info.isDir())
            AddTaskFolder(path);
        else if (path.contains(QChar::ReplacementCharacter))
            // Bytes that are no UTF-8 text come in as replacement characters and name no file.
            m_notAdded.append({path, QStringLiteral("its name is not valid UTF-8 text; rename the file to add it")});
    }
}

void TTaskList::AddChosenFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    BeginAddOperation();
    const TAtExit end([this] { EndAddOperation(); });
    for (qsizetype i = 1; i < paths.size(); ++i)
        AddTaskFile(paths[i]);
    AddTaskFile(paths.first());
}

void TTaskList::RemoveSelected() {
    const std::vector<bool> selected = selectionFlags(m_list);
    // Nothing selected stays, and a selection of many pieces is costly to keep up to date.
    m_list->selectionModel()->clearSelection();
    // From the last row to the first, each run of selected rows goes at once.
    for (int row = static_cast<int>(selected.size()) - 1; row >= 0;) {
        if (!selected[static_cast<std::size_t>(row)]) {
            --row;
            continue;
        }
        const int last = row;
        while (row >= 0 && selected[static_cast<std::size_t>(row)]) {
            const QTreeWidgetItem* item = m_list->topLevelItem(row--);
            m_captions.remove(item->text(0));
            ForgetPicture(item);
        }
        m_list->model()->removeRows(row + 1, last - row);
    }
}

void TTaskList::Clear() {
    StopPictures();
    m_list->clear();
    m_captions.clear();
}

void TTaskList::MoveSelectedUp() {
    if (!HasSelection())
        return;
    applyMovePlan(m_list, PlanMoveUp(selectionFlags(m_list)));
}

void TTaskList::MoveSelectedDown() {
    if (!HasSelection())
        return;
    applyMovePlan(m_list, PlanMoveDown(selectionFlags(m_list)));
}

void TTaskList::SortByName() {
    QStringList names;
    for (int row = 0; row < Count(); ++row)
        names << FileNamePart(m_list->topLevelItem(row)->text(0));
    ApplyOrder(NameOrder(names));
}

void TTaskList::SortByRecordingTime() {
    QList<QDateTime> times;
    for (int row = 0; row < Count(); ++row)
        times << m_list->topLevelItem(row)->data(0, RecordingTimeRole).toDateTime();
    ApplyOrder(TimeOrder(times));
}

void TTaskList::ApplyOrder(const QList<int>& order) {
    const std::vector<bool> selected = selectionFlags(m_list);
    const int focused = m_list->currentIndex().row();
    m_list->selectionModel()->clearSelection();
    const QList<QTreeWidgetItem*> rows = m_list->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> sorted;
    std::vector<bool> sortedSelection;
    int sortedFocus = -1;
    for (int place = 0; place < order.size(); ++place) {
        const int old = order[place];
        sorted << rows[old];
        sortedSelection.push_back(selected[static_cast<std::size_t>(old)]);
        if (old == focused)
            sortedFocus = place;
    }
    m_list->addTopLevelItems(sorted);
    selectRows(m_list, sortedSelection, sortedFocus);
}

void TTaskList::Resize() {
    const int width = m_list->width();
    const int delta = width - std::exchange(m_lastWidth, width);
    if (delta == 0)
        return;
    for (int column = 0; column < SharingColumns; ++column)
        m_list->setColumnWidth(column,
                               std::max(0, GrownColumnWidth(m_list->columnWidth(column), ColumnShares[column], delta)));
}

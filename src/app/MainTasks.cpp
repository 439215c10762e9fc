#include "app/Main.h"

#include "base/Paths.h"
#include "platform/Errors.h"
#include "prefs/FolderChooser.h"
#include "tasks/MediaProbe.h"
#include "tasks/TaskListRules.h"
#include "tasks/TaskRows.h"
#include "tasks/TaskSources.h"

#include <QAction>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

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

// Shares of a width change for the columns "Input File", "Length", "Size" and "Status".
constexpr int ColumnShares[] = {49, 17, 15, 19};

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

// Moves whole rows instead of exchanging their texts pair by pair: the same list results, at the
// cost of one move per run of selected rows. The focused row stays the same row number.
void applyMovePlan(QTreeWidget* list, const TMovePlan& plan) {
    const int focused = list->currentIndex().row();
    // The final selection is set whole below; a selection of many pieces kept up to date through
    // each move would cost far more than the moves.
    list->selectionModel()->clearSelection();
    for (const TRowMove& move : plan.moves)
        list->insertTopLevelItem(move.to, list->takeTopLevelItem(move.from));
    QItemSelection selection;
    const int count = static_cast<int>(plan.selected.size());
    for (int row = 0; row < count;) {
        if (!plan.selected[static_cast<std::size_t>(row)]) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < count && plan.selected[static_cast<std::size_t>(row)])
            ++row;
        selection.select(list->model()->index(first, 0), list->model()->index(row - 1, 0));
    }
    QItemSelectionModel* model = list->selectionModel();
    if (focused >= 0)
        model->setCurrentIndex(list->model()->index(focused, 0), QItemSelectionModel::NoUpdate);
    model->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
} // namespace

void TMainForm::ReadTaskRecord(int index, int which, ltvItemData& record) const {
    ReadRowRecord(*rowAt(ltvTask, index), which, record);
}

void TMainForm::WriteTaskRecord(int index, int which, const ltvItemData& record) {
    QTreeWidgetItem* row = rowAt(ltvTask, index);
    if ((which == WhichAll || which == WhichCaption) && row->text(0) != record.FilePath) {
        m_captions.remove(row->text(0));
        m_captions.add(record.FilePath);
    }
    WriteRowRecord(*row, which, record);
}

void TMainForm::BeginAddOperation() {
    ++m_addOperations;
}

void TMainForm::EndAddOperation() {
    if (--m_addOperations > 0 || m_notAdded.isEmpty())
        return;
    const QList<TNotAddedFile> files = std::exchange(m_notAdded, {});
    ShowTaskMessage(NotAddedText(files), NotAddedTitle(files.size()));
}

void TMainForm::ShowTaskMessage(const QString& text, const QString& title) {
    if (!m_startingUp) {
        platform::MessageBox(this, text, title, platform::MsgIcon::Information, platform::Ok);
        return;
    }
    // The first pass of the event loop comes after the window has been shown.
    QTimer::singleShot(0, this, [this, text, title] {
        platform::MessageBox(this, text, title, platform::MsgIcon::Information, platform::Ok);
    });
}

void TMainForm::BeginFolderAdd() {
    if (m_folderAdds++ > 0)
        return;
    m_buttonsBeforeFolderAdd.clear();
    for (QToolButton* b : {tbtnAddFile, tbtnAddDir, tbtnUp, tbtnDown, tbtnRemove, tbtnClear, tbtnStart}) {
        m_buttonsBeforeFolderAdd << b->isEnabled();
        b->setEnabled(false);
    }
}

void TMainForm::EndFolderAdd() {
    if (--m_folderAdds > 0)
        return;
    qsizetype i = 0;
    for (QToolButton* b : {tbtnAddFile, tbtnAddDir, tbtnUp, tbtnDown, tbtnRemove, tbtnClear, tbtnStart})
        b->setEnabled(m_buttonsBeforeFolderAdd.value(i++));
}

void TMainForm::AddTaskFile(const QString& path) {
    BeginAddOperation();
    const TAtExit end([this] { EndAddOperation(); });
    panltvTask->hide();
    if (m_captions.contains(path) &&
        platform::MessageBox(this,
                             QStringLiteral("This file has been added to the Task List already. Are you sure "
                                            "to add it again?"),
                             QStringLiteral("Already Listed"), platform::MsgIcon::Question,
                             platform::Yes | platform::No) != platform::Yes)
        return;

    QTreeWidgetItem* row = NewTaskRow(path);
    ltvTask->addTopLevelItem(row);
    m_captions.add(path);
    const TMediaProbe probe = ProbeMedia(path);
    if (probe.Failure != TProbeFailure::None) {
        // Every later read of the row expects a length; a file without one does not stay.
        m_captions.remove(path);
        delete row;
        m_notAdded.append({path, ProbeFailureText(probe.Failure)});
        return;
    }
    WriteTaskRecord(ltvTask->indexOfTopLevelItem(row), WhichAll,
                    NewTaskRecord(path, probe.LengthText, probe.FrameSize));
}

void TMainForm::AddTaskFolder(const QString& folder) {
    const QStringList names = SupportedFolderFiles(folder, SupportedExtensions);
    if (names.isEmpty())
        return;
    BeginAddOperation();
    const TAtExit end([this] { EndAddOperation(); });
    BeginFolderAdd();
    const TAtExit unlock([this] { EndFolderAdd(); });
    const QString base = WithTrailingBackslash(folder);
    for (const QString& name : names) {
        // The window repaints and answers between the files of a large folder.
        QCoreApplication::processEvents();
        AddTaskFile(base + name);
    }
}

void TMainForm::HandleDroppedFiles(const QStringList& paths) {
    panltvTask->hide();
    if (!ltvTask->isEnabledTo(this) || ListLocked())
        return;
    BeginAddOperation();
    const TAtExit end([this] { EndAddOperation(); });
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            AddTaskFolder(path);
        else if (IsSupportedFile(path, SupportedExtensions))
            AddTaskFile(path);
    }
    EnableListButtonsIfRows();
}

void TMainForm::AddStartupPaths(const QStringList& arguments) {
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
            ShowTaskMessage(UnreadableListFileText(arguments.first(), error), UnreadableListFileTitle());
            return;
        }
    }
    for (const QString& path : std::as_const(paths)) {
        const QFileInfo info(path);
        if (info.isFile() && IsSupportedFile(path, SupportedExtensions))
            AddTaskFile(path);
        else if (info.isDir())
            AddTaskFolder(path);
    }
    EnableListButtonsIfRows();
}

void TMainForm::tbtnAddFileClick() {
    if (ListLocked())
        return;
    const QStringList paths = platform::services().openFileNames(this, OpenDialog1);
    if (!paths.isEmpty()) {
        BeginAddOperation();
        const TAtExit end([this] { EndAddOperation(); });
        // The dialog's first entry comes last, as the list has always been filled.
        for (qsizetype i = 1; i < paths.size(); ++i)
            AddTaskFile(paths[i]);
        AddTaskFile(paths.first());
    }
    EnableListButtonsIfRows();
}

void TMainForm::tbtnAddDirClick() {
    if (ListLocked())
        return;
    QString folder;
    if (SelectFolder(this, QStringLiteral("Add a directory to the Task List"), folder))
        AddTaskFolder(folder);
    ltvTask->setFocus();
    EnableListButtonsIfRows();
}

void TMainForm::tbtnRemoveClick() {
    if (ListLocked())
        return;
    const std::vector<bool> selected = selectionFlags(ltvTask);
    // Nothing selected stays, and a selection of many pieces is costly to keep up to date.
    ltvTask->selectionModel()->clearSelection();
    // From the last row to the first, each run of selected rows goes at once.
    for (int row = static_cast<int>(selected.size()) - 1; row >= 0;) {
        if (!selected[static_cast<std::size_t>(row)]) {
            --row;
            continue;
        }
        const int last = row;
        while (row >= 0 && selected[static_cast<std::size_t>(row)])
            m_captions.remove(ltvTask->topLevelItem(row--)->text(0));
        ltvTask->model()->removeRows(row + 1, last - row);
    }
    DisableListButtonsIfEmpty();
}

void TMainForm::tbtnClearClick() {
    if (ListLocked())
        return;
    ltvTask->clear();
    m_captions.clear();
    DisableListButtonsIfEmpty();
}

void TMainForm::tbtnUpClick() {
    if (ListLocked() || !ltvTask->selectionModel()->hasSelection())
        return;
    applyMovePlan(ltvTask, PlanMoveUp(selectionFlags(ltvTask)));
}

void TMainForm::tbtnDownClick() {
    if (ListLocked() || !ltvTask->selectionModel()->hasSelection())
        return;
    applyMovePlan(ltvTask, PlanMoveDown(selectionFlags(ltvTask)));
}

void TMainForm::ltvTaskDblClick() {
    const QList<int> rows = selectedRows(ltvTask);
    if (rows.isEmpty())
        return;
    ltvItemData record;
    ReadTaskRecord(rows.first(), WhichCaption, record);
    platform::ShellOpen(this, record.FilePath);
}

void TMainForm::ppmTaskPopup() {
    const bool selected = ltvTask->selectionModel()->hasSelection();
    const bool changeable = !ListLocked();
    Open1->setEnabled(selected);
    Remove1->setEnabled(selected && changeable);
    Clear1->setEnabled(ltvTask->topLevelItemCount() > 0 && changeable);
    AddFiles1->setEnabled(changeable);
    AddDirectorys1->setEnabled(changeable);
}

void TMainForm::ltvTaskResize() {
    const int width = ltvTask->width();
    const int delta = width - std::exchange(m_lastListWidth, width);
    if (delta == 0)
        return;
    for (int column = 0; column < 4; ++column)
        ltvTask->setColumnWidth(
            column, std::max(0, GrownColumnWidth(ltvTask->columnWidth(column), ColumnShares[column], delta)));
}

void TMainForm::ltvTaskKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace)
        tbtnClearClick();
    else if (event->key() == Qt::Key_Delete)
        tbtnRemoveClick();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    const bool files = std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
    if (files && ltvTask->isEnabledTo(this) && !ListLocked())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainForm::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    HandleDroppedFiles(paths);
}

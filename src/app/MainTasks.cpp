/*
 * Forwards the window's task-list actions to m_tasks, allowing a change only while m_busy's
 * MayChangeList holds. Dropped files are collected in dropEvent and added later from the event
 * loop. FolderAddChanged saves the list buttons' enabled states when a folder add begins and
 * restores them when it ends.
 */
#include "app/Main.h"

#include "prefs/FolderChooser.h"
#include "tasks/TaskList.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

// The task list's handlers: each asks the busy state, hands the work to the task list and sets the
// five list buttons by the rows that are left.

void TMainForm::ReadTaskRecord(int index, int which, ltvItemData& record) const {
    m_tasks->ReadTaskRecord(index, which, record);
}

void TMainForm::WriteTaskRecord(int index, int which, const ltvItemData& record) {
    m_tasks->WriteTaskRecord(index, which, record);
}

void TMainForm::AddTaskFile(const QString& path) {
    m_tasks->AddTaskFile(path);
}

void TMainForm::AddTaskFolder(const QString& folder) {
    m_tasks->AddTaskFolder(folder);
}

// This runs after the drop has returned, so a job or folder add may have begun meanwhile; the
// list's state and the busy state are checked again here.
void TMainForm::HandleDroppedFiles(const QStringList& paths) {
    panltvTask->hide();
    if (!ltvTask->isEnabledTo(this) || !m_busy.MayChangeList())
        return;
    m_tasks->AddDroppedPaths(paths);
}

void TMainForm::AddStartupPaths(const QStringList& arguments) {
    m_tasks->AddStartupPaths(arguments);
    EnableListButtonsIfRows();
}

void TMainForm::tbtnAddFileClick() {
    if (!m_busy.MayChangeList())
        return;
    m_tasks->AddChosenFiles(platform::services().openFileNames(this, OpenDialog1));
    EnableListButtonsIfRows();
}

void TMainForm::tbtnAddDirClick() {
    if (!m_busy.MayChangeList())
        return;
    QString folder;
    // The folder is added only when SelectFolder returns true; the list gets the focus back either
    // way.
    if (SelectFolder(this, QStringLiteral("Add a directory to the Task List"), folder))
        m_tasks->AddTaskFolder(folder);
    ltvTask->setFocus();
}

void TMainForm::tbtnRemoveClick() {
    if (!m_busy.MayChangeList())
        return;
    m_tasks->RemoveSelected();
    DisableListButtonsIfEmpty();
}

void TMainForm::tbtnClearClick() {
    if (!m_busy.MayChangeList())
        return;
    m_tasks->Clear();
    DisableListButtonsIfEmpty();
}

void TMainForm::tbtnUpClick() {
    if (m_busy.MayChangeList())
        m_tasks->MoveSelectedUp();
}

void TMainForm::tbtnDownClick() {
    if (m_busy.MayChangeList())
        m_tasks->MoveSelectedDown();
}

void TMainForm::ltvTaskDblClick() {
    const QList<int> rows = m_tasks->SelectedRows();
    if (rows.isEmpty())
        return;
    ltvItemData record;
    // Only the caption part is read, and the first selected row's FilePath is opened on the
    // desktop.
    ReadTaskRecord(rows.first(), WhichCaption, record);
    platform::ShellOpen(this, record.FilePath);
}

void TMainForm::ppmTaskPopup() {
    // Open needs only a selection, so it works during a job; every change also needs the busy
    // state to allow it, and sorting needs at least two rows.
    const bool selected = m_tasks->HasSelection();
    const bool changeable = m_busy.MayChangeList();
    Open1->setEnabled(selected);
    Remove1->setEnabled(selected && changeable);
    Clear1->setEnabled(m_tasks->Count() > 0 && changeable);
    AddFiles1->setEnabled(changeable);
    AddDirectorys1->setEnabled(changeable);
    SortbyName1->setEnabled(m_tasks->Count() > 1 && changeable);
    SortbyRecordingTime1->setEnabled(m_tasks->Count() > 1 && changeable);
}

void TMainForm::SortbyName1Click() {
    if (m_busy.MayChangeList())
        m_tasks->SortByName();
}

void TMainForm::SortbyRecordingTime1Click() {
    if (m_busy.MayChangeList())
        m_tasks->SortByRecordingTime();
}

void TMainForm::ltvTaskResize() {
    m_tasks->Resize();
}

void TMainForm::ltvTaskKeyDown(QKeyEvent* event) {
    // Both keys go through the button handlers, so the busy check applies: Backspace clears every
    // row, Delete only the selected ones.
    if (event->key() == Qt::Key_Backspace)
        tbtnClearClick();
    else if (event->key() == Qt::Key_Delete)
        tbtnRemoveClick();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // A drag is accepted when at least one URL is a local file; for example, a drag of web links
    // alone is refused.
    const bool files = std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
    if (files && ltvTask->isEnabledTo(this) && m_busy.MayChangeList())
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
    // The drag source waits until this returns: the adds, with their questions and MediaInfo reads,
    // run afterwards from the event loop.
    QTimer::singleShot(0, this, [this, paths] { HandleDroppedFiles(paths); });
}

void TMainForm::FolderAddChanged(bool running) {
    const QList<QToolButton*> buttons = ListButtons();
    // The buttons' states from before the folder add come back afterwards.
    if (running)
        m_buttonsBeforeFolderAdd.clear();
    // Example: when an add begins, the states are recorded in button order, say [true, false], and
    // every button is disabled. When it ends, each button gets its recorded state back; value(i)
    // gives false for an index that was never recorded.
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (running) {
            m_buttonsBeforeFolderAdd.append(buttons[i]->isEnabled());
            buttons[i]->setEnabled(false);
        } else {
            buttons[i]->setEnabled(m_buttonsBeforeFolderAdd.value(i));
        }
    }
    if (!running)
        EnableListButtonsIfRows();
}

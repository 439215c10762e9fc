#pragma once

#include "base/BusyState.h"
#include "tasks/ClipPictures.h"
#include "tasks/TaskListRules.h"
#include "tasks/TaskRecord.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The task list: the list control `ltvTask` with one task record per row, and what it keeps beside
// the rows (the captions for the duplicate question, the files an add left out). Adds read each
// input with MediaInfo; questions and messages belong to `owner`. Folders and drops are added one
// file per pass of the event loop, so the window answers meanwhile; the busy state says so. Each row
// shows a picture of its clip, which comes from the background when it is made.
class TTaskList : public QObject {
    Q_OBJECT

public:
    // The list control is made inside `parent`; `supportedExtensions` is the window's list, read at each add.
    TTaskList(QWidget* parent, QWidget* owner, TBusyState& busy, const QStringList& supportedExtensions);

    QTreeWidget* ltvTask() const { return m_list; }
    int Count() const;
    bool HasSelection() const;
    // The selected rows' indexes, ascending.
    QList<int> SelectedRows() const;

    void ReadTaskRecord(int index, int which, ltvItemData& record) const;
    void WriteTaskRecord(int index, int which, const ltvItemData& record);

    void AddTaskFile(const QString& path);
    // The supported files directly inside `folder`, by name; they follow one by one from the event loop.
    void AddTaskFolder(const QString& folder);
    // The files an open dialog returned; its first entry comes last, as the list has always been filled.
    void AddChosenFiles(const QStringList& paths);
    // Dropped files and folders, in the drop's order, one by one from the event loop; other types are
    // passed over.
    void AddDroppedPaths(const QStringList& paths);
    // The command line: paths, or a list file first. The window is not shown yet, so messages wait.
    void AddStartupPaths(const QStringList& arguments);

    void RemoveSelected();
    void Clear();
    void MoveSelectedUp();
    void MoveSelectedDown();
    // Stable sorts of the whole list; the selection goes with its rows.
    void SortByName();
    void SortByRecordingTime();
    // The columns share a change of the list's width; the last one takes what is left.
    void Resize();
    // The window closes: no picture is made any more.
    void StopPictures();

signals:
    // Rows are about to be added: the welcome panel gives way.
    void adding();

private:
    void Enqueue(const QStringList& files);
    void AddNextQueued();
    void BeginAddOperation();
    void EndAddOperation();
    void ShowMessage(const QString& text, const QString& title);
    void RequestPicture(QTreeWidgetItem* row, double lengthSeconds);
    void ForgetPicture(const QTreeWidgetItem* row);
    // Puts the rows in `order` (the old indexes, in their new places).
    void ApplyOrder(const QList<int>& order);

    QTreeWidget* m_list;
    QWidget* m_owner;
    TBusyState& m_busy;
    const QStringList& m_extensions;
    int m_lastWidth = 562;
    TCaptionIndex m_captions;
    // Add operations in progress (a folder add inside a drop, ...); the outermost one reports the
    // files that were left out, in one message.
    int m_addOperations = 0;
    QList<TNotAddedFile> m_notAdded;
    // The start-up paths are added before the window is up; their messages wait for it.
    bool m_startingUp = false;
    // Files of folder adds and drops still to come, the pass that adds the next one, and the busy
    // state they hold.
    QStringList m_queue;
    QTimer m_next;
    std::optional<TBusyState::Scope> m_queueBusy;
    // The pictures being made, and the row each one is for.
    TClipPictures* m_pictures;
    QHash<quint64, QTreeWidgetItem*> m_pictureRows;
    quint64 m_lastPictureId = 0;
    const QIcon m_plainIcon;
};

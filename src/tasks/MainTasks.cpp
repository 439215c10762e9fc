/*
 * Gives TMainForm's task list handlers empty bodies, so calling any of them changes nothing; the
 * drag enter and drop events go straight to QWidget's own handling.
 */
#include "app/Main.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>

void TMainForm::ReadTaskRecord(int, int, ltvItemData&) const {}
void TMainForm::WriteTaskRecord(int, int, const ltvItemData&) {}
void TMainForm::AddTaskFile(const QString&) {}
void TMainForm::AddTaskFolder(const QString&) {}
void TMainForm::HandleDroppedFiles(const QStringList&) {}
void TMainForm::AddStartupPaths(const QStringList&) {}
void TMainForm::tbtnAddFileClick() {}
void TMainForm::tbtnAddDirClick() {}
void TMainForm::tbtnRemoveClick() {}
void TMainForm::tbtnClearClick() {}
void TMainForm::tbtnUpClick() {}
void TMainForm::tbtnDownClick() {}
void TMainForm::ltvTaskDblClick() {}
void TMainForm::ppmTaskPopup() {}
void TMainForm::ltvTaskResize() {}
void TMainForm::ltvTaskKeyDown(QKeyEvent*) {}
void TMainForm::dragEnterEvent(QDragEnterEvent* event) { QWidget::dragEnterEvent(event); }
void TMainForm::dropEvent(QDropEvent* event) { QWidget::dropEvent(event); }

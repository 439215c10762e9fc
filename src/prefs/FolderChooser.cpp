/*
 * Wraps the folder service: a preselection that names no folder is dropped, and a chosen folder is
 * made absolute and cleaned, so "/tmp/a/../b/" becomes "/tmp/b".
 */
#include "prefs/FolderChooser.h"

#include "platform/Services.h"

#include <QDir>
#include <QFileInfo>

bool SelectFolder(QWidget* owner, const QString& title, QString& folder) {
    if (!QFileInfo(folder).isDir())
        folder.clear();
    const std::optional<QString> chosen = platform::services().chooseFolder(owner, title, folder);
    if (!chosen || !QFileInfo(*chosen).isDir())
        return false;
    folder = QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath());
    return true;
}

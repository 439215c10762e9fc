/*
 * Tells whether the desktop can open files of given MIME types by walking the .desktop files under
 * each application folder, subfolders included, and reading the MimeType and Hidden keys of their
 * [Desktop Entry] group. HelpViewerInstalled asks this for the CHM types over the standard
 * application folders. DesktopLauncherInstalled only looks for xdg-open on the PATH.
 */
#include "app/Associations.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace {
// The MimeType list of the entry's [Desktop Entry] group; empty for a hidden (deleted) entry.
QStringList EntryTypes(const QString& path) {
    // An unreadable file gives an empty list, so it counts as no opener.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList types;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Every group header resets the flag, so keys of any other group, such as an action
            // group, are ignored.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        // A line without '=' has -1 here, so key and value are both the whole line and match
        // neither key.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Hidden=true empties the result even when MimeType came earlier in the group.
        if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return {};
        if (key == QLatin1String("MimeType"))
            types = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return types;
}
} // namespace

bool DesktopHasOpener(const QStringList& mimeTypes, const QStringList& applicationDirs) {
    for (const QString& dir : applicationDirs) {
        QDirIterator entries(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            // The search stops at the first entry listing any wanted type.
            const QStringList types = EntryTypes(entries.next());
            for (const QString& type : mimeTypes)
                if (types.contains(type))
                    return true;
        }
    }
    return false;
}

bool HelpViewerInstalled() {
    // The names the desktop's type database gives CHM files.
    const QStringList chm{QStringLiteral("application/vnd.ms-htmlhelp"), QStringLiteral("application/x-chm")};
    return DesktopHasOpener(chm, QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
}

bool DesktopLauncherInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

/*
 * Decides which paths an add takes, and words the messages for the files it leaves out. Extensions
 * are compared in lower case and include the dot, as the ".tmp" test for list files shows.
 * ReadListFile reads a command-line list file as lines in the local 8-bit encoding. It reports
 * failure through `error` and its return value, so the caller can show UnreadableListFileText.
 */
#include "tasks/TaskSources.h"

#include "base/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace {
// A message with thousands of lines would not fit the screen; the rest is counted.
constexpr qsizetype ListedAtMost = 20;
} // namespace

bool IsSupportedFile(const QString& path, const QStringList& extensions) {
    // Only the path's side is lowercased, so `extensions` must hold lower-case entries to match; a
    // path without an extension is never supported.
    const QString extension = ExtensionPart(path).toLower();
    return !extension.isEmpty() && extensions.contains(extension);
}

QStringList SupportedFolderFiles(const QString& folder, const QStringList& extensions) {
    QStringList names;
    for (const QString& name : ListPlainFiles(folder))
        if (IsSupportedFile(name, extensions))
            names << name;
    return names;
}

bool IsListFile(const QString& argument) {
    return ExtensionPart(argument).toLower() == QStringLiteral(".tmp");
}

bool ReadListFile(const QString& path, QStringList& lines, QString& error) {
    // A folder is refused before any open, with its own wording.
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("it is a folder");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray content = file.readAll();
    // A successful open does not mean the read worked, so the read is checked on its own.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    lines = QString::fromLocal8Bit(content).split(QLatin1Char('\n'));
    // The text after the last line end is a line only when it is not empty.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return true;
}

QString NotAddedTitle(qsizetype count) {
    return count == 1 ? QStringLiteral("File Not Added") : QStringLiteral("Files Not Added");
}

QString NotAddedText(const QList<TNotAddedFile>& files) {
    QString text = files.size() == 1 ? QStringLiteral("The following file has not been added to the Task List:\n")
                                     : QStringLiteral("The following files have not been added to the Task List:\n");
    // With 25 files, 20 lines are listed and "... and 5 more." follows.
    for (qsizetype i = 0; i < files.size() && i < ListedAtMost; ++i)
        text += QLatin1Char('\n') + files[i].path + QStringLiteral(" - ") + files[i].reason + QLatin1Char('.');
    if (files.size() > ListedAtMost)
        text += QStringLiteral("\n... and %1 more.").arg(files.size() - ListedAtMost);
    return text;
}

QString UnreadableListFileTitle() {
    return QStringLiteral("List File Unreadable");
}

QString UnreadableListFileText(const QString& path, const QString& error) {
    // The two-argument arg fills both places in one pass, so a '%' sign in the path is not taken
    // as a place for the error.
    return QStringLiteral("The list file %1 cannot be read (%2). No files have been added from it.").arg(path, error);
}

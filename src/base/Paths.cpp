/*
 * Splits paths at their last '/' into folder, name and extension, checks write access, and lists a
 * folder's plain files sorted without regard to case, optionally filtered by extension.
 */
#include "base/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString WithTrailingBackslash(const QString& text) {
    if (text.isEmpty() || text.endsWith(QLatin1Char('/')))
        return text;
    return text + QLatin1Char('/');
}

QString NameWithoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Examples: "/a/b.mp4" gives "/a", "/b.mp4" gives "/", and "b.mp4" gives "".
QString FolderPart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString FileNamePart(const QString& path) {
    // With no '/', lastIndexOf returns -1, so mid starts at 0 and returns the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtensionPart(const QString& path) {
    // The dot is searched in the name part only, so "/a.b/c" has no extension.
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

bool MayWrite(const QString& path) {
    const QFileInfo info(path);
    return info.isWritable() &&
           (info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

QStringList ListPlainFiles(const QString& folder) {
    // Hidden files (a leading dot) are left out because QDir::Hidden is not asked for.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Names equal apart from case are ordered by a case-sensitive comparison, so "B" comes
        // before "b" and the order is the same on every run.
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QStringList ListFolderFiles(const QString& folder, const QString& extension) {
    const QString wanted = extension.toLower();
    QStringList names;
    for (const QString& name : ListPlainFiles(folder))
        if (ExtensionPart(name).toLower() == wanted)
            names << name;
    return names;
}

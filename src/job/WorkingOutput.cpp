/*
 * Creates a hidden working file beside the output, named from the output and the process number,
 * and later renames it onto the output. O_EXCL ensures an existing file is never opened. When the
 * name is taken, suffixes "-1" to "-99" are tried in turn. The commit copies the mode of a regular
 * file it replaces and then renames in one step.
 */
#include "job/WorkingOutput.h"

#include "base/Paths.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Tries after the first name, for files of earlier runs whose process had the same number.
constexpr int NameTries = 100;

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}
} // namespace

QString CreateWorkingOutput(const QString& output, QString& error) {
    const QString stem = WithTrailingBackslash(FolderPart(output)) + QLatin1Char('.') +
                         NameWithoutExtension(FileNamePart(output)) + QStringLiteral(".tessaly-") +
                         QString::number(QCoreApplication::applicationPid());
    const QString extension = ExtensionPart(output);
    int code = 0;
    // Only EEXIST moves on to the next name; any other error ends the search at once. After 100
    // taken names the reason given is EEXIST's.
    for (int k = 0; k < NameTries; ++k) {
        const QString path = stem + (k ? QStringLiteral("-%1").arg(k) : QString()) + extension;
        // O_EXCL: a file already there, a user's or a stale one, is never taken over.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        code = errno;
        if (code != EEXIST)
            break;
    }
    error = systemError(code);
    return QString();
}

bool CommitWorkingOutput(const QString& working, const QString& output, QString& error) {
    const QByteArray from = QFile::encodeName(working);
    const QByteArray to = QFile::encodeName(output);
    struct stat existing {};
    // The mode is copied only from a regular file; a missing output leaves the working file's own
    // mode.
    if (::stat(to.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::chmod(from.constData(), existing.st_mode & 07777);
    // Both paths share one folder, so rename replaces the output in a single step.
    if (std::rename(from.constData(), to.constData()) != 0) {
        error = systemError(errno);
        return false;
    }
    return true;
}

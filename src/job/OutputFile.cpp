/*
 * Decides where a job's output goes and moves the joined file there. Start checks the typed output
 * and its written path against the inputs and read-only files. It then makes a private folder with
 * mkdtemp, named with the process number, and creates the working output inside it with O_EXCL. At
 * the end, Commit writes the file through to the disk and renames it onto the target, or keeps the
 * folder under a "kept" name. RemoveStaleWork relies on that naming: it empties only numbered
 * folders of processes that no longer run.
 */
#include "job/OutputFile.h"

#include "base/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString PrivatePrefix = QStringLiteral(".tessaly-");
// A kept folder still begins with PrivatePrefix, but RemoveStaleWork's pattern wants digits
// straight after it, so "kept-" never matches.
const QString KeptPrefix = QStringLiteral(".tessaly-kept-");

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Writes what the file or folder at `path` holds through to the disk.
bool syncPath(const QByteArray& path, int flags) {
    // O_CLOEXEC keeps the descriptor from passing on across an exec; a folder is opened with
    // O_DIRECTORY by the caller.
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Signal 0 sends nothing and only tests the process. EPERM means it exists under another user, so
// it counts as running. errno is read only after kill failed, because of the short-circuit. The
// program's own number always counts, so its own folders are never stale.
bool processRuns(qint64 pid) {
    return pid == QCoreApplication::applicationPid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Subfolders are not entered, so a folder holding one survives the rmdir that follows.
void removePlainFiles(const QString& folder) {
    // Links are removed as links; what they point at stays.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(entry.filePath());
}
} // namespace

QString OutputWithExtension(const QString& output, const QString& extension) {
    // A different extension is not replaced; the output extension is appended after it.
    if (ExtensionPart(output).compare(extension, Qt::CaseInsensitive) != 0)
        return output + extension;
    return output;
}

QString WrittenOutputPath(const QString& output, const QString& extension, bool rename) {
    const QFileInfo existing(output);
    // Only Rename with an existing non-folder output moves the path. For example "/v/movie.avi"
    // becomes "/v/movie_1.avi".
    if (!rename || !existing.exists() || existing.isDir())
        return output;
    return WithTrailingBackslash(FolderPart(output)) + NameWithoutExtension(FileNamePart(output)) +
           QStringLiteral("_1") + extension;
}

bool SameFile(const QString& a, const QString& b) {
    const QFileInfo first(a);
    const QFileInfo second(b);
    // When both exist, links are resolved. Otherwise the absolute paths are compared as text, so a
    // link to a missing file does not match its target.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

std::optional<OutputRefusal> RefuseOutput(const QString& output, const QString& written, const QStringList& inputs) {
    const QString title = QStringLiteral("Icorrect Filename");
    // Both the typed output and the written path are checked against every input, and the first
    // match refuses. The read-only check applies only to an existing regular file at the written
    // path.
    for (const QString& input : inputs)
        for (const QString& path : {output, written})
            if (SameFile(input, path))
                return OutputRefusal{QStringLiteral("The output file \"%1\" is one of the input files. Please specify "
                                                    "another output filename.")
                                         .arg(path),
                                     title};
    if (QFileInfo(written).isFile() && !MayWrite(written))
        return OutputRefusal{
            QStringLiteral("The output file \"%1\" is read-only. Please specify another output filename.").arg(written),
            title};
    return std::nullopt;
}

// The moved-from object is left with an empty path, so its destructor removes nothing.
PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : m_path(std::exchange(other.m_path, QString())) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
    if (this != &other) {
        // The folder this object held goes before it takes the other's.
        Remove();
        m_path = std::exchange(other.m_path, QString());
    }
    return *this;
}

PrivateFolder::~PrivateFolder() {
    Remove();
}

bool PrivateFolder::Create(const QString& parent, QString& error) {
    // A second Create drops the folder of the first.
    Remove();
    QByteArray pattern =
        QFile::encodeName(WithTrailingBackslash(parent) + PrivatePrefix +
                          QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
    // mkdtemp makes the folder with mode 0700 under a name no one else holds.
    if (!::mkdtemp(pattern.data())) {
        error = systemError(errno);
        return false;
    }
    m_path = WithTrailingBackslash(QFile::decodeName(pattern));
    return true;
}

void PrivateFolder::Remove() {
    // An empty path means nothing was made, or it was already removed or kept, so repeated calls
    // do nothing.
    if (m_path.isEmpty())
        return;
    removePlainFiles(m_path);
    QDir().rmdir(m_path);
    m_path.clear();
}

QString PrivateFolder::Keep() {
    // cleanPath drops the trailing separator, so the split falls at the folder itself:
    // ".tessaly-4242-ab12cd" becomes ".tessaly-kept-4242-ab12cd". The path is cleared before the
    // rename, so neither Remove nor the destructor touches the folder. When the rename fails, the
    // old name is returned.
    const QString folder = QDir::cleanPath(m_path);
    const QString kept =
        FolderPart(folder) + QLatin1Char('/') + KeptPrefix + FileNamePart(folder).mid(PrivatePrefix.size());
    m_path.clear();
    return QDir().rename(folder, kept) ? WithTrailingBackslash(kept) : WithTrailingBackslash(folder);
}

void RemoveStaleWork(const QString& folder) {
    static const QRegularExpression name(QStringLiteral("^\\.tessaly-(\\d+)-[A-Za-z0-9]{6}$"));
    // Symbolic links are skipped, so a link to some other folder is never emptied.
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink() || processRuns(match.captured(1).toLongLong()))
            continue;
        removePlainFiles(entry.filePath());
        QDir().rmdir(entry.filePath());
    }
}

bool WorkingOutput::Create(const QString& written, QString& error) {
    // The private folder sits in the written file's own folder, so Commit's rename stays within
    // one directory tree.
    if (!m_folder.Create(FolderPart(written), error))
        return false;
    m_path = m_folder.path() + FileNamePart(written);
    // O_EXCL in a folder of our own: the name is tried for length and characters right here.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = systemError(errno);
        // On failure nothing is left behind: the folder goes and the path is cleared.
        m_folder.Remove();
        m_path.clear();
        return false;
    }
    ::close(fd);
    return true;
}

bool WorkingOutput::Commit(const QString& target, QString& error, QString& keptAs) {
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(target);
    // After a power cut the output is either the earlier file or the whole new one, never an empty one.
    if (!syncPath(from, O_RDONLY)) {
        error = systemError(errno);
    } else {
        // Only a regular file lends its mode. A missing target leaves the working file with 0666
        // less the umask.
        struct stat existing {};
        if (::stat(to.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
            ::chmod(from.constData(), existing.st_mode & 07777);
            // Only root may give a file away; anyone else keeps it as their own.
            if (::geteuid() == 0)
                (void)!::chown(from.constData(), existing.st_uid, existing.st_gid);
        }
        if (std::rename(from.constData(), to.constData()) == 0) {
            // The folder's entry is synced so that the rename itself survives a power cut. Its
            // result does not change the outcome.
            syncPath(QFile::encodeName(FolderPart(target)), O_RDONLY | O_DIRECTORY);
            m_folder.Remove();
            return true;
        }
        error = systemError(errno);
    }
    // Both a failed sync and a failed rename end here: the folder is kept, and `keptAs` names the
    // joined file inside it.
    keptAs = m_folder.Keep() + FileNamePart(m_path);
    return false;
}

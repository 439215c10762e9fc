/*
 * Makes a folder read-only for this test process alone by bind-mounting it onto itself and
 * remounting that bind read-only, inside a private mount namespace. EnterOwnMounts must run once,
 * first; it stores its outcome in a file-local failure text that every ReadOnlyFolder checks. A
 * folder made before that call, or after it failed, carries the reason instead of mounting.
 */
#include "support/ReadOnlyFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace testing {

namespace {
// Non-empty from the start, so folders made before EnterOwnMounts fail with this text.
QString g_mountsFailure = QStringLiteral("the test did not enter mounts of its own");

// Reads errno when called, so it must follow the failing call directly.
QString failed(const char* what) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeProc(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// The flags a remount must keep: a user namespace may not clear those of the mount it copied.
unsigned long keptFlags(const QByteArray& path) {
    struct statvfs info {};
    if (::statvfs(path.constData(), &info) != 0)
        return 0;
    unsigned long flags = 0;
    // For example, a folder on a nosuid,nodev filesystem yields MS_NOSUID | MS_NODEV.
    const std::pair<unsigned long, unsigned long> pairs[] = {
        {ST_NOSUID, MS_NOSUID},   {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
        {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
    for (const auto& [st, ms] : pairs)
        if (info.f_flag & st)
            flags |= ms;
    return flags;
}
} // namespace

QString EnterOwnMounts() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Root already holds mount rights and needs only a new mount namespace.
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return g_mountsFailure = failed("unshare(CLONE_NEWNS)");
    } else {
        // The kernel lets an unprivileged process write gid_map only after setgroups says deny;
        // each map sends the one id to itself.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return g_mountsFailure = failed("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        // The same user and group inside, with the rights over the new mounts.
        if (!writeProc("/proc/self/setgroups", "deny") ||
            !writeProc("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
            !writeProc("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
            return g_mountsFailure = failed("mapping the user into the user namespace");
    }
    // Mounts made from here on are seen by this process only.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return g_mountsFailure = failed("making the mounts private (in a chroot, / is no mount point)");
    g_mountsFailure.clear();
    return {};
}

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) : m_path(QFile::encodeName(folder)) {
    if (!g_mountsFailure.isEmpty()) {
        m_failure = g_mountsFailure;
        return;
    }
    // The self bind makes the folder its own mount point, which can then be remounted without
    // touching the filesystem beneath.
    if (::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_failure = failed("bind mount");
        return;
    }
    const unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY | keptFlags(m_path);
    // On failure the bind is detached at once and m_failure is set, so the destructor skips it.
    if (::mount(nullptr, m_path.constData(), nullptr, flags, nullptr) != 0) {
        m_failure = failed("read-only remount");
        ::umount2(m_path.constData(), MNT_DETACH);
    }
}

// MNT_DETACH unmounts even while files inside are still open.
ReadOnlyFolder::~ReadOnlyFolder() {
    if (m_failure.isEmpty())
        ::umount2(m_path.constData(), MNT_DETACH);
}

} // namespace testing

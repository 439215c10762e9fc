#pragma once

#include <QString>

namespace testing {

// Gives the test process mounts of its own (a mount namespace; for a user other than root inside a
// user namespace of its own), so that ReadOnlyFolder can mount without touching the machine's
// mounts. Call first in main, while the process has one thread. Returns why it could not, or an
// empty text.
QString EnterOwnMounts();

// `folder` read-only for this process, as an install for every user is to its users: a read-only bind
// mount of the folder onto itself. Root ignores the permission bits of files, but not a read-only
// mount. Unmounted with the object, before the folder is removed.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Why the folder could not be made read-only (the test skips with it), or an empty text.
    const QString& failure() const { return m_failure; }

private:
    QByteArray m_path;
    QString m_failure;
};

} // namespace testing

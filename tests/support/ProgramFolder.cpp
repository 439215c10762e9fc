/*
 * Builds a temporary program folder under the system temp path with a Profiles subfolder, then
 * fills it with preferences, profiles and an encoder link. Every path is the folder plus a
 * relative name, so all writes land in the one directory that is removed with the object.
 * writeFile aborts the whole run on any failure, while readFile quietly returns empty.
 */
#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace testing {

// QTemporaryDir replaces the XXXXXX with a unique suffix; failure is fatal because no test can run
// without its folder.
ProgramFolder::ProgramFolder() : m_dir(QDir::tempPath() + QStringLiteral("/tessaly-test-XXXXXX")) {
    if (!m_dir.isValid())
        qFatal("cannot create a temporary program folder");
    QDir(m_dir.path()).mkpath(QStringLiteral("Profiles"));
}

QString ProgramFolder::folder() const {
    return m_dir.path() + QLatin1Char('/');
}

QString ProgramFolder::executablePath() const {
    return folder() + QStringLiteral("Tessaly");
}

QString ProgramFolder::path(const QString& relative) const {
    return folder() + relative;
}

void ProgramFolder::writePreferences(const QByteArray& content) const {
    writeFile(path(QStringLiteral("Preferences.ini")), content);
}

QByteArray ProgramFolder::readPreferences() const {
    return readFile(path(QStringLiteral("Preferences.ini")));
}

void ProgramFolder::writeProfile(const QString& fileName, const QByteArray& content) const {
    writeFile(path(QStringLiteral("Profiles/") + fileName), content);
}

void ProgramFolder::copyShippedProfiles() const {
    // The source directory is compiled in, so the profiles come from the repository tree; only
    // files matching *.bpf are copied.
    const QDir shipped(QStringLiteral(TESSALY_SOURCE_DIR "/data/Profiles"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.bpf")}, QDir::Files))
        writeProfile(name, readFile(shipped.filePath(name)));
}

void ProgramFolder::linkEncoder(const QString& target) const {
    const QString link = path(QStringLiteral("kelto.dll"));
    // QFile::link does not overwrite an existing file, so the old link is removed first; this lets
    // a test point the encoder elsewhere again.
    QFile::remove(link);
    if (!QFile::link(target, link))
        qFatal("cannot link the encoder");
}

void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace testing

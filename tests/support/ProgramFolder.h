#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testing {

// A temporary program folder of its own for one test: an executable path inside it, a Profiles
// folder, and optionally Preferences.ini, profiles and an encoder. Removed with the object.
class ProgramFolder {
public:
    ProgramFolder();

    // The folder with one trailing separator, as the main window computes it.
    QString folder() const;
    // The path of the (not existing) executable inside the folder, to hand to the main window.
    QString executablePath() const;
    QString path(const QString& relative) const;

    void writePreferences(const QByteArray& content) const;
    QByteArray readPreferences() const;
    void writeProfile(const QString& fileName, const QByteArray& content) const;
    // Copies the profiles shipped in the repository into the folder's Profiles.
    void copyShippedProfiles() const;
    // Makes kelto.dll a symbolic link to `target` (the real encoder kelto by default).
    void linkEncoder(const QString& target = QString::fromUtf8(TESSALY_ENCODER)) const;

private:
    QTemporaryDir m_dir;
};

// Writes `content` to `path`, creating the folders on the way; fails the test on error.
void writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);

} // namespace testing

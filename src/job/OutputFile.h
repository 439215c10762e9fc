#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The output file of a job in one place: the extension Start appends, the name the joining run
// writes under the overwrite policy, the checks that refuse an output before any work begins, and the
// working file that becomes the output only when the join is complete.

// The output text with the output extension appended unless it already ends with it, compared
// without regard to letter case.
QString OutputWithExtension(const QString& output, const QString& extension);

// The path the joining stage writes: under Rename an existing output gives way to the indexed output
// path (folder + name without extension + "_1" + output extension).
QString WrittenOutputPath(const QString& output, const QString& extension, bool rename);

// True when both paths name the same file (links followed where the files exist).
bool SameFile(const QString& a, const QString& b);

// A message that refuses the output at Start.
struct OutputRefusal {
    QString text;
    QString title;
};

// Why Start must refuse `output` (the typed text with its extension), written as `written`: an
// input of the list would be overwritten while it is read, or the file there is read-only. Nothing
// when the job may write it.
std::optional<OutputRefusal> RefuseOutput(const QString& output, const QString& written, const QStringList& inputs);

// A folder of the job's own, made with a unique name that carries the program's process number, so
// that no other job, in this or another window, ever touches what it holds. Removed, with the plain
// files in it, when the object goes, unless it was kept for the user.
class PrivateFolder {
public:
    PrivateFolder() = default;
    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    ~PrivateFolder();

    // Makes a new folder ".tessaly-<pid>-XXXXXX" in `parent` that only the user may enter. False with
    // the system's reason in `error`.
    bool Create(const QString& parent, QString& error);
    // The folder with a trailing separator; empty when none was made.
    const QString& path() const { return m_path; }
    // Removes the plain files in it and the folder.
    void Remove();
    // The folder stays for the user under a name no later start takes for stale work; returns it.
    QString Keep();

private:
    QString m_path;
};

// Removes what jobs of Tessaly processes that no longer run left in `folder`: their private folders
// and the plain files in them. Folders kept for the user, and those of running processes, stay.
void RemoveStaleWork(const QString& folder);

// The working file of the joining run, in a private folder beside the output, so no one can swap a
// link in under its name and a failed or stopped join never touches a file the user has there.
class WorkingOutput {
public:
    // Makes the private folder and an empty file of the name of `written` in it: an output name the
    // folder cannot take is found here, before any work. False with the reason in `error`.
    bool Create(const QString& written, QString& error);
    const QString& path() const { return m_path; }
    // Puts the complete working file in place of `target`: written through to the disk, given the
    // mode of a file it replaces, renamed in one step, and the folder's entry written through. On
    // failure the joined video is kept where `keptAs` says, with the reason in `error`.
    bool Commit(const QString& target, QString& error, QString& keptAs);
    // The working file and its folder go.
    void Discard() { m_folder.Remove(); }

private:
    PrivateFolder m_folder;
    QString m_path;
};

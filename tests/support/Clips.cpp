/*
 * Makes a fixed set of tiny media files with the ffmpeg command-line tool and hands out their
 * paths. Clips::get builds one static instance on first use. Its constructor creates a temporary
 * folder that lives until the program exits, then writes one clip per container-table entry, an
 * audio-only file, a text file and an empty file. The path getters only join names onto that
 * folder. Any ffmpeg failure stops the program through qFatal.
 */
#include "support/Clips.h"

#include "support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace testing {

namespace {
// One row of the table: the file extension and the codec arguments for it; some rows also force
// the muxer with -f.
struct Container {
    const char* extension;
    QStringList codecs;
};

// The constructor and videoExtensions both read this one table, so the clips made and the
// extensions reported are the same set in the same order.
const QList<Container>& containers() {
    static const QList<Container> list = {
        {"avi", {"-c:v", "mpeg4", "-c:a", "libmp3lame"}},
        {"mp4", {"-c:v", "mpeg4", "-c:a", "aac"}},
        {"mpg", {"-c:v", "mpeg1video", "-c:a", "mp2", "-f", "mpeg"}},
        {"wmv", {"-c:v", "wmv2", "-c:a", "wmav2"}},
        {"mov", {"-c:v", "mpeg4", "-c:a", "aac"}},
        {"asf", {"-c:v", "wmv2", "-c:a", "wmav2", "-f", "asf"}},
        {"vob", {"-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}},
    };
    return list;
}

void ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    // A run longer than 60 s counts as a failure; with merged channels the fatal message carries
    // everything ffmpeg printed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("ffmpeg failed: %s", process.readAll().constData());
}
} // namespace

void MakeClip(const QStringList& arguments, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    ffmpeg(arguments + QStringList{path});
}

const Clips& Clips::get() {
    static const Clips clips;
    return clips;
}

Clips::Clips() {
    // Static, so the folder and its files outlive the constructor; QTemporaryDir replaces the
    // XXXXXX with random characters.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tessaly-clips-XXXXXX"));
    if (!dir.isValid())
        qFatal("cannot create the clip folder");
    m_folder = dir.path();
    // Two lavfi inputs, each 1 s long: a 64x48 test pattern at 25 fps and a sine at 22050 Hz;
    // -shortest ends the output with the shorter stream.
    const QStringList sources = {"-f",       "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1",
                                 "-f",       "lavfi", "-i", "sine=duration=1:sample_rate=22050",
                                 "-shortest"};
    for (const Container& c : containers())
        ffmpeg(sources + c.codecs + QStringList{video(QString::fromLatin1(c.extension))});
    ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libmp3lame", audioOnly()});
    writeFile(textNamedAvi(), "This is no video, only text.\n");
    writeFile(zeroBytes(), QByteArray());
}

QString Clips::video(const QString& extension) const {
    return m_folder + QStringLiteral("/clip.") + extension;
}

QStringList Clips::videoExtensions() const {
    QStringList list;
    for (const Container& c : containers())
        list << QString::fromLatin1(c.extension);
    return list;
}

QString Clips::audioOnly() const {
    return m_folder + QStringLiteral("/audio-only.avi");
}

QString Clips::textNamedAvi() const {
    return m_folder + QStringLiteral("/text.avi");
}

QString Clips::zeroBytes() const {
    return m_folder + QStringLiteral("/empty.avi");
}

// QFile::copy refuses to overwrite an existing file, so any earlier copy is removed first.
void Clips::copyVideo(const QString& extension, const QString& path) const {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    if (!QFile::copy(video(extension), path))
        qFatal("cannot copy a clip to %s", qPrintable(path));
}

} // namespace testing

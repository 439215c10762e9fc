#pragma once

#include <QString>
#include <QStringList>

namespace testing {

// Makes the media file `path` (creating folders) with `ffmpeg -v error -y <arguments> <path>`; the test
// program stops when ffmpeg fails.
void MakeClip(const QStringList& arguments, const QString& path);

// Tiny real media files made with ffmpeg's lavfi sources, once per test program, in a temporary
// folder that lasts as long as the program: one 1-second 64x48 clip with sound per supported
// container, an audio-only file, a text file named .avi and a zero-byte .avi.
class Clips {
public:
    static const Clips& get();

    // "<folder>/clip.<ext>" for ext in avi, mp4, mpg, wmv, mov, asf, vob.
    QString video(const QString& extension) const;
    QStringList videoExtensions() const;
    QString audioOnly() const;
    QString textNamedAvi() const;
    QString zeroBytes() const;
    // Copies the clip of `extension` to `path` (creating folders).
    void copyVideo(const QString& extension, const QString& path) const;

private:
    Clips();
    QString m_folder;
};

} // namespace testing

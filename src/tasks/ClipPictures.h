#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

class QProcess;

// The small picture each task list row shows of its clip: one frame from about a tenth of the way in
// (clips often open on black), fitted into a box at the clip's own shape, made by ffmpeg.

// The box a picture is fitted into on the list, and the box it is made in: twice as large, so it
// stays sharp on screens with twice the pixels.
inline constexpr QSize PictureBox(86, 48);
inline constexpr QSize PictureMadeBox(2 * PictureBox.width(), 2 * PictureBox.height());

// Where in a clip of `lengthSeconds` its picture is taken: a tenth of the way in, or the start of a
// clip whose length is unknown.
double PictureSeconds(double lengthSeconds);

// ffmpeg's arguments for the picture of `path` at `seconds`: one frame, square pixels, upright as a
// player shows it, fitted into PictureMadeBox, written to standard output as a JPEG.
QStringList PictureArguments(const QString& path, double seconds);

// The cached picture's file name for the file at `path` of `size` bytes last modified at
// `modifiedMs` (ms since the epoch): another file, or the same one changed, gets another name.
QString PictureCacheName(const QString& path, qint64 size, qint64 modifiedMs);

// The icon a row shows: `picture` centred in the made box, so the texts of all rows start at one place
// whatever their clips' shapes.
QIcon PictureIcon(const QImage& picture);
// The plain icon of a clip that has no picture (yet).
QIcon PlainClipIcon();

// How many pictures are made at once: most of a picture is ffmpeg starting, which a few runs side by
// side hide, while a job may be running on the same cores.
int PicturesAtOnce();

// The ffmpeg program: the one found on the PATH, else the one the build was made with.
QString FfmpegProgram();

// Makes the pictures of the rows in the background, a few at a time, and keeps them in the user's
// cache (prefs::UserCacheFolder() + "pictures/"), so a clip listed again shows its picture at once.
// Nothing waits for ffmpeg: each picture arrives as `pictureReady`. A picture that cannot be made
// ends in `pictureFailed`, without a message. Cancelled requests and those left when this object goes
// end their ffmpeg at once.
class TClipPictures : public QObject {
    Q_OBJECT

public:
    explicit TClipPictures(QObject* parent = nullptr);
    ~TClipPictures() override;

    // The picture of the clip at `path` lasting `lengthSeconds`, for the row `id`: returned at once
    // from the cache when it is there; otherwise a null image, and the picture follows by signal.
    QImage Request(quint64 id, const QString& path, double lengthSeconds);
    void Cancel(quint64 id);
    void CancelAll();
    // Pictures asked for that have neither arrived nor failed yet.
    int Pending() const { return static_cast<int>(m_waiting.size() + m_running.size()); }

signals:
    void pictureReady(quint64 id, const QImage& picture);
    void pictureFailed(quint64 id);

private:
    struct Work {
        quint64 id = 0;
        QString path;
        double seconds = 0;
        QString cacheFile;
    };

    void StartWaiting();
    void Finished(QProcess* process);
    void Stop(QProcess* process);

    QString m_folder;
    // Starts the waiting work from the event loop: an add of many files shows its rows first.
    QTimer m_start;
    QList<Work> m_waiting;
    QHash<QProcess*, Work> m_running;
};

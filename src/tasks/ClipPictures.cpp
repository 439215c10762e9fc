/*
 * Makes each clip's small list picture by running ffmpeg in the background, and keeps the JPEG it
 * writes in a cache file whose name comes from the picture form, the path, the size and the
 * modification time. Request answers from the cache when it can; otherwise it queues a Work, and
 * the zero-interval timer runs StartWaiting from the event loop, which starts up to PicturesAtOnce
 * processes and files each in m_running. Finished takes its process out of m_running, decodes the
 * output, writes the cache, signals the result and starts the next waiting work. Cancel and
 * CancelAll take work out of both lists and kill its process through Stop, so only a process still
 * in m_running is ever handled as finished.
 */
#include "tasks/ClipPictures.h"

#include "base/JpegImage.h"
#include "base/Pictures.h"
#include "prefs/Preferences.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>

#include <csignal>
#include <sys/prctl.h>

namespace {
// Part of every cache name: pictures made another way are made again, not shown as they were.
constexpr char PictureForm[] = "jpeg 172x96 a tenth in";
} // namespace

double PictureSeconds(double lengthSeconds) {
    // A 95 s clip gives 9.5 s; NaN, infinite, zero or negative lengths give 0.
    return std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds / 10 : 0;
}

QStringList PictureArguments(const QString& path, double seconds) {
    // The first scale gives the picture square pixels at its display shape; the second fits it into
    // the box, both sides even for the JPEG's half-size colour planes. ffmpeg turns the picture
    // upright by itself when the clip says it was filmed turned.
    const QString fit = QStringLiteral("scale=w='iw*sar':h=ih,setsar=1,scale=w=%1:h=%2:force_original_aspect_ratio="
                                       "decrease:force_divisible_by=2")
                            .arg(PictureMadeBox.width())
                            .arg(PictureMadeBox.height());
    const QChar space = QLatin1Char(' ');
    // An input seek: ffmpeg jumps to the key frame before `seconds` and decodes from there.
    QStringList arguments = QStringLiteral("-v error -nostdin -threads 1 -ss").split(space);
    // QString::number writes a point whatever the locale, with three decimals: 9.5 becomes
    // "9.500". The path and the filter are appended whole, so blanks in them stay within one
    // argument.
    arguments << QString::number(seconds, 'f', 3) << QStringLiteral("-i") << path;
    arguments += QStringLiteral("-map 0:v:0 -frames:v 1 -vf").split(space);
    arguments << fit;
    // image2pipe writes the single JPEG to standard output, which Finished reads, so no temporary
    // file is needed.
    arguments += QStringLiteral("-pix_fmt yuvj420p -c:v mjpeg -q:v 3 -f image2pipe pipe:1").split(space);
    return arguments;
}

QString PictureCacheName(const QString& path, qint64 size, qint64 modifiedMs) {
    // The line breaks between the parts keep one path's end from running into the next part.
    // Changing PictureForm changes every name, so older pictures are no longer found.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray(PictureForm));
    hash.addData(QByteArrayView("\n"));
    hash.addData(QFile::encodeName(path));
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArray::number(size) + ' ' + QByteArray::number(modifiedMs));
    return QString::fromLatin1(hash.result().toHex()) + QStringLiteral(".jpg");
}

QIcon PictureIcon(const QImage& picture) {
    QImage boxed(PictureMadeBox, QImage::Format_ARGB32_Premultiplied);
    boxed.fill(Qt::transparent);
    // A picture already within the box is drawn unscaled; a 172x72 one is drawn at (0, 12),
    // centred in the 172x96 box.
    const QImage fitted = picture.size().boundedTo(PictureMadeBox) == picture.size()
                              ? picture
                              : picture.scaled(PictureMadeBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&boxed);
    painter.drawImage((PictureMadeBox.width() - fitted.width()) / 2, (PictureMadeBox.height() - fitted.height()) / 2,
                      fitted);
    painter.end();
    return QIcon(QPixmap::fromImage(boxed));
}

QIcon PlainClipIcon() {
    return QIcon(SvgPixmap(QStringLiteral("ltv_clip.svg"), PictureMadeBox));
}

int PicturesAtOnce() {
    // Eight threads give 4; one gives 2.
    return std::clamp(QThread::idealThreadCount(), 2, 4);
}

QString FfmpegProgram() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return onPath.isEmpty() ? QStringLiteral(TESSALY_FFMPEG) : onPath;
}

TClipPictures::TClipPictures(QObject* parent)
    : QObject(parent), m_folder(prefs::UserCacheFolder() + QStringLiteral("pictures/")) {
    // Single-shot at zero: many Requests in one pass of the event loop start their work once,
    // after that pass.
    m_start.setSingleShot(true);
    m_start.setInterval(0);
    connect(&m_start, &QTimer::timeout, this, &TClipPictures::StartWaiting);
}

TClipPictures::~TClipPictures() {
    CancelAll();
    // Killed, they end at once; none is left running after its list has gone.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        process->waitForFinished();
}

QImage TClipPictures::Request(quint64 id, const QString& path, double lengthSeconds) {
    const QFileInfo info(path);
    const QString cacheFile = m_folder + PictureCacheName(path, info.size(), info.lastModified().toMSecsSinceEpoch());
    QFile cached(cacheFile);
    if (cached.open(QIODevice::ReadOnly)) {
        const QImage picture = DecodeJpeg(cached.readAll());
        // A cache file that does not decode counts as missing; the new picture replaces it.
        if (!picture.isNull())
            return picture;
    }
    m_waiting.append({id, path, PictureSeconds(lengthSeconds), cacheFile});
    if (!m_start.isActive())
        m_start.start();
    return {};
}

void TClipPictures::Cancel(quint64 id) {
    // Only the first running work with this id is stopped.
    m_waiting.removeIf([id](const Work& work) { return work.id == id; });
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (it.value().id == id) {
            QProcess* process = it.key();
            m_running.erase(it);
            Stop(process);
            break;
        }
    }
    // Fills the slot the stopped process freed at once, without waiting for the timer.
    StartWaiting();
}

void TClipPictures::CancelAll() {
    m_waiting.clear();
    const QList<QProcess*> running = m_running.keys();
    m_running.clear();
    for (QProcess* process : running)
        Stop(process);
}

void TClipPictures::Stop(QProcess* process) {
    // Disconnected, the process can no longer reach Finished; it deletes itself once killed.
    process->disconnect(this);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
}

void TClipPictures::StartWaiting() {
    while (!m_waiting.isEmpty() && m_running.size() < PicturesAtOnce()) {
        const Work work = m_waiting.takeFirst();
        auto* process = new QProcess(this);
        process->setStandardErrorFile(QProcess::nullDevice());
        // ffmpeg ends with Tessaly, however Tessaly ends.
        process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // A process that fails to start never emits finished, so that case calls Finished here.
        connect(process, &QProcess::finished, this, [this, process] { Finished(process); });
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                Finished(process);
        });
        // Filed before start, so that a failure reported while starting still finds its work.
        m_running.insert(process, work);
        process->start(FfmpegProgram(), PictureArguments(work.path, work.seconds), QIODevice::ReadOnly);
    }
}

void TClipPictures::Finished(QProcess* process) {
    const auto it = m_running.find(process);
    // A process no longer in m_running, cancelled or already handled, is ignored.
    if (it == m_running.end())
        return;
    const Work work = it.value();
    m_running.erase(it);
    // A crash or a non-zero exit gives empty data, which decodes to a null image and ends in
    // pictureFailed.
    const bool exited = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const QByteArray data = exited ? process->readAllStandardOutput() : QByteArray();
    // deleteLater, since this runs inside the process's own signal.
    process->deleteLater();
    const QImage picture = DecodeJpeg(data);
    if (picture.isNull()) {
        emit pictureFailed(work.id);
    } else {
        // A cache that cannot be written costs the picture's making next time, nothing more.
        QDir().mkpath(m_folder);
        // QSaveFile replaces the file only on commit, so Request never reads a half-written
        // picture; a short write is not committed.
        QSaveFile file(work.cacheFile);
        if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size())
            file.commit();
        emit pictureReady(work.id, picture);
    }
    StartWaiting();
}

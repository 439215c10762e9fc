#include "job/EncoderRun.h"

#include "job/Progress.h"
#include "protocol/EncoderLines.h"

#include <QRegularExpression>
#include <QSignalBlocker>

namespace {
// Enough of the output's end to quote its last lines.
constexpr qsizetype TailSize = 4096;
// The shortest time between two reads of the encoder's output.
constexpr qint64 ReadPaceMs = 20;
// How far the window may fall behind an encoder that floods its output, and what of such a
// backlog is still handed over: its newest part.
constexpr qint64 BacklogLimit = 1024 * 1024;
constexpr qint64 BacklogKept = 16 * EncoderRun::ChunkSize;
// A quoted line longer than this is quoted by its end.
constexpr qsizetype QuotedLineLength = 160;
} // namespace

EncoderRun::EncoderRun(QObject* parent) : QObject(parent) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_pace.setSingleShot(true);
    connect(&m_pace, &QTimer::timeout, this, &EncoderRun::Drain);
    connect(&m_process, &QProcess::readyRead, this, &EncoderRun::ReadReady);
    connect(&m_process, &QProcess::finished, this, &EncoderRun::Finished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || !m_starting)
            return;
        m_starting = false;
        // Reported from the event loop, never from inside start(): the caller is still starting.
        QMetaObject::invokeMethod(
            this, [this] { emit ended(Outcome::NotStarted); }, Qt::QueuedConnection);
    });
    connect(&m_process, &QProcess::started, this, [this] { m_starting = false; });
}

EncoderRun::~EncoderRun() {
    // Nothing may be reported to a receiver that is going away with its run.
    blockSignals(true);
    kill();
    waitForEnd();
}

void EncoderRun::start(const QString& program, const QStringList& arguments) {
    m_killed = false;
    m_chunks = 0;
    m_tail.clear();
    m_sinceRead.invalidate();
    m_starting = true;
    m_process.start(program, arguments, QIODevice::ReadOnly);
}

void EncoderRun::kill() {
    if (running()) {
        m_killed = true;
        m_process.kill();
    }
}

void EncoderRun::waitForEnd() {
    const QSignalBlocker quiet(this);
    m_process.waitForFinished();
}

void EncoderRun::ReadReady() {
    // The encoder prints a line per frame. Past the first chunks of a run, which are never parsed and
    // come as they come, reading at most every ReadPaceMs lets its lines gather into fuller chunks, so
    // the window's work per chunk never slows the encoder; QProcess empties the pipe into its buffer
    // at once, so the encoder never waits on it.
    if (m_pace.isActive())
        return;
    const qint64 wait =
        m_sinceRead.isValid() && m_chunks >= PositionTracker::SkippedChunks ? ReadPaceMs - m_sinceRead.elapsed() : 0;
    if (wait <= 0)
        Drain();
    else
        m_pace.start(static_cast<int>(wait));
}

void EncoderRun::Drain() {
    if (m_process.bytesAvailable() == 0)
        return;
    while (m_process.bytesAvailable() > 0) {
        // Only the newest output tells the position; a flood is not kept whole, and the end of the
        // output is never skipped.
        if (m_process.bytesAvailable() > BacklogLimit)
            m_process.skip(m_process.bytesAvailable() - BacklogKept);
        const QByteArray bytes = m_process.read(ChunkSize);
        ++m_chunks;
        m_tail.append(bytes);
        if (m_tail.size() > TailSize)
            m_tail.remove(0, m_tail.size() - TailSize);
        emit chunk(bytes);
    }
    // The pause runs from the end of the work, so an encoder that floods its output meets a backlog
    // at the next read, and only its newest part is handed over.
    m_sinceRead.start();
}

void EncoderRun::Finished() {
    // Every chunk is handed over before the end, so nothing printed at the end is lost.
    m_pace.stop();
    Drain();
    if (m_killed)
        emit ended(Outcome::Killed);
    else if (m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0)
        emit ended(Outcome::Exited);
    else
        emit ended(Outcome::Failed);
}

QString EncoderRun::lastLines(int count) const {
    const QStringList lines =
        QString::fromLocal8Bit(m_tail).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    QStringList kept;
    for (qsizetype i = lines.size() - 1; i >= 0 && kept.size() < count; --i) {
        const QString line = lines[i].trimmed();
        if (line.size() > QuotedLineLength)
            kept.prepend(QStringLiteral("...") + line.right(QuotedLineLength));
        else if (!line.isEmpty())
            kept.prepend(line);
    }
    return kept.join(QLatin1Char('\n'));
}

std::optional<QString> RunShortfall(EncoderRun::Outcome outcome, const QString& lastLine) {
    const std::string line = lastLine.toStdString();
    if (outcome == EncoderRun::Outcome::Exited && encoder_lines::parseSummary(line))
        return std::nullopt;
    if (outcome == EncoderRun::Outcome::Exited)
        return QStringLiteral("The encoder did not report a complete output.");
    // A failed run's last lines, its "Error:" line among them, say why.
    return QString();
}

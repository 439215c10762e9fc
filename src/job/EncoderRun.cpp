#include "job/EncoderRun.h"

#include "job/Progress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

namespace {
// Enough of the output's end to quote its last lines.
constexpr qsizetype TailSize = 4096;
// The shortest time between two reads of the encoder's output.
constexpr qint64 ReadPaceMs = 20;
// How long a killed encoder may take to go once the event loop can no longer run.
constexpr int KillWaitMs = 5000;
// How far the window may fall behind an encoder that floods its output, and what of such a
// backlog is still handed over: its newest part.
constexpr qint64 BacklogLimit = 1024 * 1024;
constexpr qint64 BacklogKept = 16 * EncoderRun::ChunkSize;
// A quoted line longer than this is quoted by its end.
constexpr qsizetype QuotedLineLength = 160;
} // namespace

EncoderRun::EncoderRun() = default;

EncoderRun::~EncoderRun() {
    kill();
}

EncoderRun::Outcome EncoderRun::run(const QString& program, const QStringList& arguments,
                                    const std::function<void(const QByteArray&)>& onChunk) {
    m_killed = false;
    m_tail.clear();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    // The encoder prints a line per frame. Past the first chunks of a run, which are never parsed and
    // come as they come, reading at most every ReadPaceMs lets its lines gather into fuller chunks, so
    // the window's work per chunk never slows the encoder; the pipe itself is emptied into the
    // process's buffer at once, so the encoder never waits on it.
    QElapsedTimer sinceRead;
    int chunks = 0;
    QTimer pace;
    pace.setSingleShot(true);
    connect(&pace, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&process, &QProcess::readyRead, &loop, [&] {
        if (pace.isActive())
            return;
        const qint64 wait =
            sinceRead.isValid() && chunks >= PositionTracker::SkippedChunks ? ReadPaceMs - sinceRead.elapsed() : 0;
        if (wait <= 0)
            loop.quit();
        else
            pace.start(static_cast<int>(wait));
    });
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    m_process = &process;
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        m_process = nullptr;
        return Outcome::NotStarted;
    }
    for (;;) {
        // Every chunk is handled before the state is looked at, so nothing printed at the end is lost.
        if (process.bytesAvailable() > 0)
            sinceRead.start();
        while (process.bytesAvailable() > 0) {
            // Handling a chunk lets more output in; without a limit a flood would pile up in memory
            // and keep the job busy long after the encoder ended. Only the newest output tells the
            // position, and the end of the output is never skipped.
            if (process.bytesAvailable() > BacklogLimit)
                process.skip(process.bytesAvailable() - BacklogKept);
            const QByteArray chunk = process.read(ChunkSize);
            ++chunks;
            m_tail.append(chunk);
            if (m_tail.size() > TailSize)
                m_tail.remove(0, m_tail.size() - TailSize);
            onChunk(chunk);
        }
        if (process.state() == QProcess::NotRunning)
            break;
        if (loop.exec() != 0) {
            // The application is ending and its event loops no longer run: the run cannot go on.
            m_killed = true;
            process.kill();
            process.waitForFinished(KillWaitMs);
            break;
        }
    }
    m_process = nullptr;
    if (m_killed)
        return Outcome::Killed;
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return Outcome::Exited;
    return Outcome::Failed;
}

void EncoderRun::kill() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_killed = true;
        m_process->kill();
    }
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

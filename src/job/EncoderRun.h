#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// One run of the encoder as a child process whose standard output and standard error arrive merged.
// The wait runs a local event loop woken by the process, so the window repaints, timers fire and
// Stop works while the encoder prints nothing.
class EncoderRun : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        NotStarted, // the program could not be started
        Exited,     // it ended by itself with exit code 0
        Failed,     // it ended by itself with another exit code, or crashed
        Killed,     // kill() ended it
    };

    // A read hands over at most this many bytes: one chunk.
    static constexpr qint64 ChunkSize = 4095;

    EncoderRun();
    ~EncoderRun() override;

    // Starts `program` with `arguments` and waits for its end, handing every chunk of its output to
    // `onChunk` (which may run nested events, Stop included).
    Outcome run(const QString& program, const QStringList& arguments,
                const std::function<void(const QByteArray&)>& onChunk);

    // Ends the encoder at once; does nothing when none runs.
    void kill();

    // The last lines the encoder printed, for a failure message.
    QString lastLines(int count = 6) const;

private:
    QProcess* m_process = nullptr;
    bool m_killed = false;
    QByteArray m_tail;
};

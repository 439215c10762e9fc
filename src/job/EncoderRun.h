#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

// One run of the encoder as a child process whose standard output and standard error arrive merged.
// Nothing waits for it: its output arrives as `chunk` signals while the event loop runs, and its end
// as one `ended` signal.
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

    explicit EncoderRun(QObject* parent = nullptr);
    ~EncoderRun() override;

    // Starts `program` with `arguments`; `ended` follows, also when it cannot start.
    void start(const QString& program, const QStringList& arguments);
    // Ends the encoder at once; does nothing when none runs.
    void kill();
    // Waits for a killed encoder to be gone, without reporting its end.
    void waitForEnd();
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // The last lines the encoder printed, for a failure message.
    QString lastLines(int count = 6) const;

signals:
    void chunk(const QByteArray& bytes);
    void ended(EncoderRun::Outcome outcome);

private:
    void ReadReady();
    void Drain();
    void Finished();

    QProcess m_process;
    bool m_killed = false;
    bool m_starting = false;
    int m_chunks = 0;
    QElapsedTimer m_sinceRead;
    QTimer m_pace;
    QByteArray m_tail;
};

// Whether a run that ended by itself left a complete output, as the encoder itself judged it: exit
// code 0 and a summary as its last line. Otherwise a reason of Tessaly's own when the encoder said it
// succeeded without a summary; empty when it failed, since its last lines say why. Tessaly does not
// judge the output again with numbers of its own.
std::optional<QString> RunShortfall(EncoderRun::Outcome outcome, const QString& lastLine);

#pragma once

#include "support/ProgramFolder.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing {

// Every run writes its output and reports it complete: a minute of picture and sound per input.
inline const QByteArray AllWell = "[run *]\nwrite\nsummary 60\n";

// The scripted stand-in encoder (fake_encoder.cpp) as kelto.dll of a program folder. Each object
// has its own script and log; the environment variable points the encoder at them.
class FakeEncoder {
public:
    explicit FakeEncoder(const ProgramFolder& folder) {
        folder.linkEncoder(QStringLiteral(TESSALY_FAKE_ENCODER));
        qputenv("TESSALY_FAKE_SCRIPT", scriptPath().toLocal8Bit());
    }
    ~FakeEncoder() { qunsetenv("TESSALY_FAKE_SCRIPT"); }

    void script(const QByteArray& text) const {
        writeFile(scriptPath(), text);
        QFile::remove(logPath());
    }
    // The arguments of every start so far, in order.
    QList<QStringList> runs() const {
        QList<QStringList> result;
        for (const QByteArray& line : readFile(logPath()).split('\n'))
            if (!line.isEmpty())
                result << QString::fromUtf8(line).split(QChar(0x1f));
        return result;
    }
    QString scriptPath() const { return m_dir.path() + QStringLiteral("/script.txt"); }

private:
    QString logPath() const { return scriptPath() + QStringLiteral(".log"); }
    QTemporaryDir m_dir;
};

} // namespace testing

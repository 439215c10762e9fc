#include "Matrix.h"
#include "prefs/IniFile.h"
#include "prefs/Preferences.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QTest>

using testing::AllWell;
using testing::MatrixWindow;
using testing::OneMessage;
using testing::readFile;
using testing::scripted;
using testing::UntouchedFiles;

namespace {
// The process's resident memory in kB.
qint64 residentKb() {
    for (const QByteArray& line : readFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Bytes that are no INI text: every byte value, '\0', '[' and '=' among them, in no order.
QByteArray garbage(qsizetype size) {
    QByteArray bytes(size, '\0');
    quint32 state = 12345;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

// True when every line of `before` is still in `after`, in the same order.
bool linesKept(const QByteArray& before, const QByteArray& after) {
    const QList<QByteArray> old = before.split('\n');
    const QList<QByteArray> now = after.split('\n');
    qsizetype at = 0;
    for (const QByteArray& line : old) {
        while (at < now.size() && now[at] != line)
            ++at;
        if (at == now.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

// The bad-input matrix for everything but real media: an encoder that floods its output and a damaged
// Preferences.ini (Start's checks have their table in tst_job, the job's endings in tst_job_stages, what
// the probe refuses in tst_task_list). Every row ends in a clear message or none, the idle window, no
// user file changed and nothing reported as success.
class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), 0); }

    // Megabytes without a line end: the window keeps answering, the memory stays bounded, Stop
    // works, and a failure message quotes a readable piece of the output, not all of it.
    void encoderFloods_data() {
        testing::columns<bool>({"stop"});
        QTest::newRow("stopped") << true;
        QTest::newRow("ends with exit 1") << false;
    }
    void encoderFloods() {
        QFETCH(bool, stop);
        MatrixWindow w;
        // 2500 pieces of 4000 bytes: 10 MB with neither line end nor position.
        const QByteArray piece(4000, 'x');
        // Stopped, it would flood on and then wait for its end.
        w.encoder->script("[run 0]\nchunks 2500 0 " + piece + (stop ? "\nhang\n" : "\nexit 1\n") + AllWell);
        w.addRows(2);
        UntouchedFiles files;
        files.keep(w.inputs());
        int ticks = 0;
        qint64 peakKb = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            peakKb = std::max(peakKb, residentKb());
            if (stop && ticks == 3)
                w.button("tbtnStop")->click();
        });
        const qint64 beforeKb = residentKb();
        tick.start(5);
        w.runJob();
        // The timer ran inside the job and its Stop came through.
        if (stop)
            QVERIFY(ticks >= 3);
        qInfo() << "flood: ticks" << ticks << "peak growth kB" << (peakKb - beforeKb);
        QVERIFY2(peakKb - beforeKb < 16 * 1024, qPrintable(QString::number(peakKb - beforeKb)));
        QVERIFY(w.memo()->toPlainText().size() <= 4095);
        QCOMPARE(OneMessage(), stop ? QStringLiteral("The Coversion is canceled.|Cancel")
                                    : QStringLiteral("The encoder could not convert \"%1\".\n\nThe encoder's last "
                                                     "lines:\n...%2|Tessaly")
                                          .arg(w.inputs().at(0), QString(160, QLatin1Char('x'))));
        QCOMPARE(files.changed(), QString());
        QCOMPARE(w.aftermath(), QString());
    }

    // Preferences.ini as the user may have left it: the window comes up, keeps working, and never
    // damages the file (a read-only one is tst_settings_dialog's and tst_main_window's).
    void preferencesDamaged_data() {
        testing::columns<QByteArray>({"content"});
        QTest::newRow("binary garbage") << garbage(64 * 1024);
        QByteArray longFile = "[Main]\nVersion=2.0\n";
        while (longFile.size() < 10 * 1024 * 1024)
            longFile += "; a comment line that makes the file long, kept as it is\n";
        longFile += "[Other]\nkey=value\n";
        QTest::newRow("10 MB of lines") << longFile;
        QTest::newRow("10 MB in one line") << "[Main]\nAsk=1\nnote=" + QByteArray(10 * 1024 * 1024, 'n') + "\n";
    }
    void preferencesDamaged() {
        QFETCH(QByteArray, content);
        QElapsedTimer clock;
        QString path;
        clock.start();
        MatrixWindow w(MatrixWindow::Fake, [&](const testing::ProgramFolder& f) {
            f.writePreferences(content);
            path = f.path(QStringLiteral("Preferences.ini"));
        });
        qInfo() << "window up in" << clock.elapsed() << "ms";
        QVERIFY(w.main->isVisible());
        QVERIFY(scripted().messages.isEmpty());
        QCOMPARE(readFile(path), content);
        w.addRows(2);

        // The settings dialog writes its values in place and keeps every other line.
        w.main->tbtnSettingClick();
        w.tempDir(w.work(QStringLiteral("chosen temp")));
        clock.restart();
        w.settings()->btnOKClick();
        qInfo() << "settings written in" << clock.elapsed() << "ms";
        QVERIFY(scripted().messages.isEmpty());
        const QByteArray written = readFile(path);
        QVERIFY(linesKept(content, written));
        QCOMPARE(TIniFile(path).ReadString(prefs::MainSection, QStringLiteral("Temp Dir"), QString()),
                 w.work(QStringLiteral("chosen temp")));
        QCOMPARE(w.aftermath(), QString());

        // The window closes and keeps its output path.
        QVERIFY(w.main->close());
        QVERIFY(scripted().messages.isEmpty());
        QVERIFY(linesKept(written, readFile(path)));
        QCOMPARE(TIniFile(path).ReadString(prefs::MainSection, prefs::OutputFileKey, QString()), w.output()->text());
    }
};

TESSALY_TEST_MAIN(TestBadInput)
#include "tst_bad_input.moc"

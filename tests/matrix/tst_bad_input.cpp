#include "Matrix.h"
#include "prefs/IniFile.h"
#include "prefs/Preferences.h"
#include "support/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using testing::AllWell;
using testing::dataRow;
using testing::MatrixWindow;
using testing::OneMessage;
using testing::Policy;
using testing::readFile;
using testing::scripted;
using testing::UntouchedFiles;
using testing::writeFile;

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

void setMode(const QString& path, mode_t mode) {
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}
} // namespace

// The bad-input matrix for everything but real media: the probe, Preferences.ini, and encoders that
// crash or flood (Start's checks have their table in tst_job, the job's endings in tst_job_stages). Every row ends in a
// clear message, the idle window, no user file changed and nothing reported as success.
class TestBadInput : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), 0); }

    // Neither an empty file nor a text file named .avi joins the list; one message lists both.
    void probeRejectsNonVideos() {
        MatrixWindow w;
        w.addRows(2);
        const QString empty = w.work(QStringLiteral("empty.avi"));
        const QString text = w.work(QStringLiteral("notes.avi"));
        writeFile(empty, QByteArray());
        writeFile(text, "These are notes, not a video.\n");
        UntouchedFiles files;
        files.keep({empty, text});
        scripted().chooseFilesNext({empty, text});
        w.main->tbtnAddFileClick();
        QCOMPARE(OneMessage(), QStringLiteral("The following files have not been added to the Task List:\n\n") + text +
                                   QStringLiteral(" - the length of the video cannot be read.\n") + empty +
                                   QStringLiteral(" - the file is empty.|Files Not Added"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Information);
        QCOMPARE(w.list()->topLevelItemCount(), 2);
        QCOMPARE(files.changed(), QString());
        QCOMPARE(w.aftermath(), QString());
    }

    // A crash ends the job with the encoder's last words; nothing it half wrote stays behind, and a
    // file the user had at the output path before a failed conversion is kept.
    void encoderCrashes_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("message"); // <in> the input, <out> the output
        QTest::addColumn<QStringList>("statuses");
        const QString converting = QStringLiteral("The encoder could not convert \"<in>\".\n\nThe encoder's last "
                                                  "lines:\nPos: 0.5s|Tessaly");
        const QString joining = QStringLiteral("The encoder could not write the output file \"<out>\".\n\nThe "
                                               "encoder's last lines:\nPos: 0.5s|Tessaly");
        const QByteArray crash = "print Pos: 0.5s\\r\nwrite half of it\ncrash\n";
        dataRow("converting", "[run 1]\n" + crash + AllWell, false, converting,
                QStringList{StatusNotJoined, StatusFailed});
        dataRow("converting, output there before", "[run 1]\n" + crash + AllWell, true, converting,
                QStringList{StatusNotJoined, StatusFailed});
        dataRow("joining", "[run 2]\n" + crash + AllWell, false, joining, QStringList(2, StatusFailed));
    }
    void encoderCrashes() {
        QFETCH(QByteArray, script);
        QFETCH(bool, existing);
        QFETCH(QString, message);
        QFETCH(QStringList, statuses);
        MatrixWindow w;
        w.encoder->script(script);
        w.addRows(2);
        w.policy(Policy::Overwrite);
        if (existing)
            writeFile(w.output()->text(), "the user's earlier output");
        UntouchedFiles files;
        files.keep(w.inputs());
        files.keep(w.output()->text());
        w.runJob();
        QCOMPARE(OneMessage(), message.replace(QStringLiteral("<in>"), w.inputs().at(1))
                                   .replace(QStringLiteral("<out>"), w.output()->text()));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Error);
        QCOMPARE(w.statuses(), statuses);
        QCOMPARE(files.changed(), QString());
        QCOMPARE(w.leftInTemp(), QStringList());
        QCOMPARE(w.aftermath(), QString());
    }

    // Megabytes without a line end: the window keeps answering, the memory stays bounded, Stop
    // works, and a failure message quotes a readable piece of the output, not all of it.
    void encoderFloods_data() {
        QTest::addColumn<bool>("stop");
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
    // damages the file.
    void preferencesReadOnly() {
        const QByteArray content = "[Main]\nProfile=0\nOutput File=/tmp/x.avi\nTemp Dir=/tmp\n";
        QString path;
        {
            MatrixWindow w(MatrixWindow::Fake, [&](const testing::ProgramFolder& f) {
                f.writePreferences(content);
                path = f.path(QStringLiteral("Preferences.ini"));
                setMode(path, 0444);
            });
            w.addRows(2);
            w.main->tbtnSettingClick();
            w.settings()->btnOKClick();
            QCOMPARE(OneMessage(), QStringLiteral("Unable to write to ") + path + QStringLiteral(".|Tessaly"));
            QVERIFY(w.settings()->isVisible());
            w.settings()->btnCancelClick();
            QCOMPARE(w.aftermath(), QString());
            QCOMPARE(readFile(path), content);
            scripted().reset();
            QVERIFY(w.main->close());
            QCOMPARE(OneMessage(), QStringLiteral("Unable to write to ") + path + QStringLiteral(".|Tessaly"));
            QCOMPARE(readFile(path), content);
        }
    }

    void preferencesDamaged_data() {
        QTest::addColumn<QByteArray>("content");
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
        w.encoder->script(AllWell);
        w.addRows(2);
        QCOMPARE(readFile(path), content);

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

        // A job still runs; the window then closes and keeps its output path.
        w.completion(false, false, false);
        w.runJob();
        QCOMPARE(OneMessage(), QStringLiteral("The joining is completed successfully.|Complete"));
        QVERIFY(w.main->close());
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(linesKept(written, readFile(path)));
        QCOMPARE(TIniFile(path).ReadString(prefs::MainSection, prefs::OutputFileKey, QString()), w.output()->text());
    }
};

TESSALY_TEST_MAIN(TestBadInput)
#include "tst_bad_input.moc"

#include "Matrix.h"
#include "support/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using testing::dataRow;
using testing::MatrixWindow;
using testing::OneMessage;
using testing::readFile;
using testing::scripted;
using testing::UntouchedFiles;
using testing::writeFile;

namespace {
const QString Profile = QStringLiteral("AVI MPEG-4 (general use)");
} // namespace

// The bad-input matrix with the real encoder: inputs gone, unreadable or damaged after they were
// listed, made here with ffmpeg. What the encoder takes (soundless clips among others, every format)
// is tst_job_e2e's and tst_inputs'; its refusal of options is tst_kelto's.
class TestBadMedia : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        make(QStringLiteral("with sound.avi"),
             {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-c:v", "mpeg4", "-f", "lavfi", "-i",
              "sine=frequency=440:sample_rate=44100", "-c:a", "libmp3lame"},
             2);
    }
    void init() { scripted().reset(); }
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), 0); }

    // The second row's file changes between adding it and Start: its row fails with the encoder's
    // reason, nothing is joined and no file of the user changes.
    void refusedInputs_data() {
        // "reason" is what the message says after "The encoder could not convert "<input>"."; %1 the input.
        testing::columns<QString, QString>({"change", "reason"});
        dataRow("deleted", "delete", "Error: cannot read %1: No such file or directory");
        if (testing::RunningAsRoot()) {
            // Root reads a file whatever its mode; a folder in its place cannot be read as a video.
            dataRow("unreadable (a folder now)", "folder", "Error: cannot read %1: Is a directory");
        } else {
            dataRow("unreadable (mode 000)", "chmod", "Error: cannot read %1: Permission denied");
        }
        // Half the pictures its header promises: a join that silently lacks a second of picture would
        // be worse.
        dataRow("cut off halfway", "cut", "Error: %1 is cut off: it holds ");
    }
    void refusedInputs() {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        MatrixWindow w(MatrixWindow::Real);
        w.selectProfile(Profile);
        const QString victim = w.work(QStringLiteral("victim.avi"));
        QVERIFY(QFile::copy(clip(QStringLiteral("with sound.avi")), victim));
        w.main->AddTaskFile(clip(QStringLiteral("with sound.avi")));
        w.main->AddTaskFile(victim);
        QCOMPARE(w.list()->topLevelItemCount(), 2);
        const QByteArray whole = readFile(victim);
        if (change == QLatin1String("chmod")) {
            QVERIFY(::chmod(QFile::encodeName(victim).constData(), 0) == 0);
        } else if (change == QLatin1String("cut")) {
            writeFile(victim, whole.first(whole.size() / 2));
        } else {
            QVERIFY(QFile::remove(victim));
            if (change == QLatin1String("folder"))
                QVERIFY(QDir().mkdir(victim));
        }
        // The changed file itself is compared once it can be read again.
        UntouchedFiles files;
        files.keep(w.inputs().at(0));
        files.keep(w.output()->text());
        if (change == QLatin1String("cut"))
            files.keep(victim);
        w.runJob();
        ::chmod(QFile::encodeName(victim).constData(), 0644);
        if (change == QLatin1String("chmod"))
            QCOMPARE(readFile(victim), whole);
        const QString text = OneMessage();
        QVERIFY2(text.startsWith(QStringLiteral("The encoder could not convert \"%1\".").arg(victim)),
                 qPrintable(text));
        QVERIFY2(text.contains(reason.replace(QStringLiteral("%1"), victim)), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("|Tessaly")), qPrintable(text));
        QCOMPARE(w.statuses(), (QStringList{StatusNotJoined, StatusFailed}));
        QCOMPARE(files.changed(), QString());
        QCOMPARE(w.leftInTemp(), QStringList());
        QCOMPARE(w.aftermath(), QString());
    }

private:
    void make(const QString& name, const QStringList& sources, double length) {
        QStringList arguments{"-v", "error", "-y"};
        arguments << sources << "-t" << QString::number(length) << clip(name);
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"), arguments), 0);
    }
    QString clip(const QString& name) const { return m_clips.filePath(name); }

    QTemporaryDir m_clips{QDir::tempPath() + QStringLiteral("/tessaly matrix clips é XXXXXX")};
};

TESSALY_TEST_MAIN(TestBadMedia)
#include "tst_bad_media.moc"

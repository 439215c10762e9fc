#include "Matrix.h"
#include "support/MediaInfoTool.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

using testing::dataRow;
using testing::MatrixWindow;
using testing::MediaInfoText;
using testing::OneMessage;
using testing::readFile;
using testing::scripted;
using testing::UntouchedFiles;
using testing::writeFile;

namespace {
double seconds(const QString& path) {
    return MediaInfoText(path, QStringLiteral("General;%Duration%")).toDouble() / 1000;
}

const QString Profile = QStringLiteral("AVI MPEG-4 (general use)");

// The start of the message for a row the encoder could not convert.
QString cannotConvert(const QString& input) {
    return QStringLiteral("The encoder could not convert \"%1\".\n\nThe encoder's last lines:\n").arg(input);
}
} // namespace

// The bad-input matrix with the real encoder: inputs gone or damaged after they were listed, and
// media the encoder takes or refuses, made here with ffmpeg.
class TestBadMedia : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        const QStringList video{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-c:v", "mpeg4"};
        const QStringList audio{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-c:a", "libmp3lame"};
        make(QStringLiteral("with sound.avi"), video + audio, 2);
        make(QStringLiteral("no sound.avi"), video, 1);
    }
    void init() { scripted().reset(); }
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), 0); }

    // The second row's file goes away or turns unreadable between adding it and Start.
    void inputGoneBeforeStart_data() {
        testing::columns<QString, QString>({"change", "ending"}); // %1 the input
        dataRow("deleted", "delete", "Error: cannot read %1: No such file or directory");
        if (testing::RunningAsRoot()) {
            // Root reads a file whatever its mode; a folder in its place cannot be read as a video.
            dataRow("unreadable (a folder now)", "folder", "Error: cannot read %1: Is a directory");
        } else {
            dataRow("unreadable (mode 000)", "chmod", "Error: cannot read %1: Permission denied");
        }
    }
    void inputGoneBeforeStart() {
        QFETCH(QString, change);
        QFETCH(QString, ending);
        MatrixWindow w(MatrixWindow::Real);
        w.selectProfile(Profile);
        const QString victim = w.work(QStringLiteral("victim.avi"));
        QVERIFY(QFile::copy(clip(QStringLiteral("with sound.avi")), victim));
        w.main->AddTaskFile(clip(QStringLiteral("with sound.avi")));
        w.main->AddTaskFile(victim);
        QCOMPARE(w.list()->topLevelItemCount(), 2);
        if (change == QLatin1String("chmod")) {
            QVERIFY(::chmod(QFile::encodeName(victim).constData(), 0) == 0);
        } else {
            QVERIFY(QFile::remove(victim));
            if (change == QLatin1String("folder"))
                QVERIFY(QDir().mkdir(victim));
        }
        // The changed file itself is compared once it can be read again.
        UntouchedFiles files;
        files.keep(w.inputs().at(0));
        files.keep(w.output()->text());
        w.runJob();
        ::chmod(QFile::encodeName(victim).constData(), 0644);
        if (change == QLatin1String("chmod"))
            QCOMPARE(readFile(victim), readFile(w.inputs().at(0)));
        const QString text = OneMessage();
        QVERIFY2(text.startsWith(cannotConvert(victim)), qPrintable(text));
        QVERIFY2(text.endsWith(ending.replace(QStringLiteral("%1"), victim) + QStringLiteral("|Tessaly")),
                 qPrintable(text));
        QCOMPARE(w.statuses(), (QStringList{StatusNotJoined, StatusFailed}));
        QCOMPARE(files.changed(), QString());
        QCOMPARE(w.leftInTemp(), QStringList());
        QCOMPARE(w.aftermath(), QString());
    }

    // Media the encoder refuses: a video cut off halfway, which holds half the pictures its length
    // promises (a join that silently lacks a second of picture would be worse).
    // The row fails and its message says why.
    void refusedMedia_data() {
        testing::columns<QString, QString, QString>({"second", "start", "part"}); // %1 the input
        dataRow("cut off halfway", "cut off.avi", "The encoder could not convert \"%1\". The output holds ",
                " s at 30 frames per second need 60.");
    }
    void refusedMedia() {
        QFETCH(QString, second);
        QFETCH(QString, start);
        QFETCH(QString, part);
        const QString input = clip(second);
        if (second == QLatin1String("cut off.avi")) {
            const QByteArray bytes = readFile(clip(QStringLiteral("with sound.avi")));
            writeFile(input, bytes.first(bytes.size() / 2));
        }
        MatrixWindow w(MatrixWindow::Real);
        w.selectProfile(Profile);
        w.main->AddTaskFile(clip(QStringLiteral("with sound.avi")));
        w.main->AddTaskFile(input);
        QCOMPARE(w.list()->topLevelItemCount(), 2);
        UntouchedFiles files;
        files.keep(w.inputs());
        files.keep(w.output()->text());
        w.runJob();
        const QString text = OneMessage();
        QVERIFY2(text.startsWith(start.arg(input)), qPrintable(text));
        QVERIFY2(text.contains(part.replace(QStringLiteral("%1"), input)), qPrintable(text));
        QCOMPARE(w.statuses(), (QStringList{StatusNotJoined, StatusFailed}));
        QCOMPARE(files.changed(), QString());
        QCOMPARE(w.leftInTemp(), QStringList());
        QCOMPARE(w.aftermath(), QString());
    }

    // Media the encoder takes: videos without sound (silence stands in for it, so they join with videos
    // that have sound). The job ends well and the output holds every picture.
    void takenMedia_data() {
        // "least" and "most": the seconds the output holds. Soundless clips among clips with sound are
        // tst_job_e2e's.
        testing::columns<QString, QString, double, double>({"first", "second", "least", "most"});
        dataRow("no sound, twice", "no sound.avi", "no sound.avi", 1.9, 2.2);
    }
    void takenMedia() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(double, least);
        QFETCH(double, most);
        MatrixWindow w(MatrixWindow::Real);
        w.selectProfile(Profile);
        w.completion(false, false, false);
        w.main->AddTaskFile(clip(first));
        if (first == second)
            scripted().answerNext(platform::Yes);
        w.main->AddTaskFile(clip(second));
        QCOMPARE(w.list()->topLevelItemCount(), 2);
        UntouchedFiles files;
        files.keep(w.inputs());
        w.runJob();
        QCOMPARE(scripted().messages.last().text, QStringLiteral("The joining is completed successfully."));
        QCOMPARE(w.statuses(), QStringList(2, StatusComplete));
        QCOMPARE(files.changed(), QString());
        QCOMPARE(MediaInfoText(w.output()->text(), QStringLiteral("General;%Format%")), QStringLiteral("AVI"));
        QCOMPARE(MediaInfoText(w.output()->text(), QStringLiteral("Video;%Format%")), QStringLiteral("MPEG-4 Visual"));
        QCOMPARE(MediaInfoText(w.output()->text(), QStringLiteral("Audio;%Format%")), QStringLiteral("MPEG Audio"));
        const double joined = seconds(w.output()->text());
        qInfo() << second << "joined" << joined << "s";
        QVERIFY2(joined >= least && joined <= most, qPrintable(QString::number(joined)));
    }

    // A profile of nonsense: the window loads it, and the encoder's refusal ends the job with a
    // message.
    void profileOfGarbage() {
        QByteArray junk(300, '\0');
        for (qsizetype i = 0; i < junk.size(); ++i)
            junk[i] = char(1 + (i * 37) % 254);
        junk.replace('\n', ' ').replace('\r', ' ');
        const QByteArray profile = "[Main]\nType=avi\n[Video Codec]\nItems=-7\nIndex=99999999999\n"
                                   "[Video Size]\nItems=$7FFFFFFF\nCaption0=" +
                                   junk + "\nvalue0=no:such:size\nIndex=0\n[Video Bitrate]\nItems=2\nCaption0=" + junk +
                                   "\nCaption1=0x\nIndex=1\n[Audio Codec]\nItems=1\nCaption0=MP3\nvalue0=" + junk +
                                   "\nIndex=0\n[Sample Rate]\nItems=1\nCaption0=-44100\nIndex=0\n";
        MatrixWindow w(MatrixWindow::Real, [&](const testing::ProgramFolder& folder) {
            folder.writeProfile(QStringLiteral("Garbage.bpf"), profile);
        });
        w.selectProfile(QStringLiteral("Garbage"));
        QVERIFY(scripted().messages.isEmpty());
        w.main->AddTaskFile(clip(QStringLiteral("with sound.avi")));
        w.main->AddTaskFile(clip(QStringLiteral("no sound.avi")));
        UntouchedFiles files;
        files.keep(w.inputs());
        files.keep(w.output()->text());
        files.keep(w.folder.path(QStringLiteral("Profiles/Garbage.bpf")));
        w.runJob();
        const QString text = OneMessage();
        QVERIFY2(text.startsWith(cannotConvert(clip(QStringLiteral("with sound.avi")))), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("Error: bad scale size in 'scale=no:such:size'|Tessaly")),
                 qPrintable(text));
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

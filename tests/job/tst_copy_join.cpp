#include "job/Job.h"
#include "support/ContentCheck.h"
#include "support/ScriptedServices.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QProcess>
#include <QTest>

using namespace testing;

namespace {
const QString CopyMp4 = QStringLiteral("Original quality MP4 (no re-encoding)");
const QString CopyMkv = QStringLiteral("Original quality MKV (no re-encoding)");

// What `program` (ffmpeg or ffprobe) writes with `arguments`; empty when it fails.
QByteArray output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, QStringList{"-v", "error"} + arguments);
    return process.waitForFinished(-1) && process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}
} // namespace

// Jobs under the profiles that keep the clips' own streams, with the real encoder on marker clips:
// clips of the first clip's form come out picture for picture as they went in, a clip of another form
// is fitted to that form, every flash and beep stays in step, and every row begins a chapter named
// after it.
class TestCopyJoin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        // Of one form, as one phone makes them (H.264 High with B-frames, AAC), one of another form
        // without sound, and one whose sound alone differs. At 1.4 s, AAC pads the end of each clip's sound
        // by 8 ms at 48000 Hz and by 16 ms at 44100 Hz.
        const QList<std::pair<const char*, const char*>> clips{
            {"a.mp4", "libx264 aac 30 320x240 seconds=1.4 -profile:v high -pix_fmt yuv420p"},
            {"b.mp4", "libx264 aac 30 320x240 seconds=1.4 -profile:v high -pix_fmt yuv420p"},
            {"c.mp4", "libx264 aac 30 320x240 seconds=1.4 -profile:v high -pix_fmt yuv420p"},
            {"odd.avi", "mpeg4 - 25 640x480 seconds=1.3"},
            {"f.mp4", "libx264 aac 30 320x240 seconds=1.4 -profile:v high -pix_fmt yuv420p -ar 44100"},
            // A camera's MPEG transport stream, whose times start late.
            {"d.mts", "libx264 aac 30 320x240 seconds=1.3 -profile:v high -pix_fmt yuv420p"},
            {"e.mts", "libx264 aac 30 320x240 seconds=1.3 -profile:v high -pix_fmt yuv420p"},
            {"first.wmv", "wmv2 wmav2 25 176x144 seconds=1.3"},
            {"mp3.avi", "mpeg4 libmp3lame 30 320x240 seconds=1.3"},
            // Two HEVC clips that agree in every field ffprobe names but their encoder's settings, which
            // their parameter sets carry.
            {"quick.mp4", "libx265/hvc1 aac 30 320x240 seconds=1.3 -preset ultrafast -x265-params log-level=error"},
            {"deep.mp4",
             "libx265/hvc1 aac 30 320x240 seconds=1.3 -preset medium -x265-params bframes=8:log-level=error"},
            // One phone's clips: a steady 30 pictures a second, and a rate that moves between 30 and 24.
            {"steady.mp4", "libx264 aac 120 320x240 seconds=2.3 -vf select='not(mod(n,4))' -fps_mode vfr "
                           "-video_track_timescale 90000 -pix_fmt yuv420p"},
            {"varying.mp4", "libx264 aac 120 320x240 seconds=2.3 -vf "
                            "select='if(lt(mod(t,2),1),not(mod(n,4)),not(mod(n,5)))' -fps_mode vfr "
                            "-video_track_timescale 90000 -pix_fmt yuv420p"},
        };
        for (const auto& [name, text] : clips) {
            const QString path = m_clips.filePath(QString::fromLatin1(name));
            QString error;
            m_inputs.insert(QString::fromLatin1(name), MakeInput(MarkerClipOf(QString::fromLatin1(text)), path, error));
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }
    void init() { scripted().reset(); }

    // `fitted` names the one clip of another form, which is re-encoded; the others are copied.
    void join_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("clips");
        QTest::addColumn<QString>("fitted");
        dataRow("three of one form, MP4", CopyMp4, QStringList{"a.mp4", "b.mp4", "c.mp4"}, QString());
        dataRow("transport streams, MKV", CopyMkv, QStringList{"d.mts", "e.mts"}, QString());
        // Only its sound is made again: its pictures are copied.
        dataRow("one with sound at 44100 Hz, MP4", CopyMp4, QStringList{"a.mp4", "f.mp4"}, QString());
        dataRow("one of another form without sound, MKV", CopyMkv, QStringList{"a.mp4", "odd.avi", "b.mp4", "c.mp4"},
                QStringLiteral("odd.avi"));
        dataRow("re-encoding profile", QStringLiteral("Any device MP4 (H.264 + AAC)"), QStringList{"odd.avi", "a.mp4"},
                QStringLiteral("all"));
        // What a clip adds at each junction adds up over a list as long as users make.
        dataRow("a dozen of one form, AAC 48000 Hz, MP4", CopyMp4, QStringList(12, "a.mp4"), QString());
        dataRow("a dozen of one form, AAC 48000 Hz, MKV", CopyMkv, QStringList(12, "a.mp4"), QString());
        dataRow("a dozen of one form, AAC 44100 Hz, MKV", CopyMkv, QStringList(12, "f.mp4"), QString());
        dataRow("a dozen of one form, MP3 in AVI, MKV", CopyMkv, QStringList(12, "mp3.avi"), QString());
        dataRow("HEVC of other encoder settings, MP4", CopyMp4, QStringList{"quick.mp4", "deep.mp4", "quick.mp4"},
                QStringLiteral("deep.mp4"));
        dataRow("one phone, steady and varying rates, MP4", CopyMp4,
                QStringList{"steady.mp4", "varying.mp4", "steady.mp4", "varying.mp4"}, QString());
    }
    void join() {
        QFETCH(QString, profile);
        QFETCH(QStringList, clips);
        QFETCH(QString, fitted);
        Window w(Window::Real);
        w.selectProfile(profile, profile == CopyMkv ? QStringLiteral(".mkv") : QStringLiteral(".mp4"));
        // The smallest frame a re-encoding profile offers, for speed.
        control<QComboBox>(*w.main->opSettingForm, "cmbVideoSize")->setCurrentIndex(0);
        QList<MarkerInput> inputs;
        for (const QString& clip : clips) {
            // A clip listed again is added again.
            if (inputs.size() > clips.indexOf(clip))
                scripted().answerNext(platform::Yes);
            w.main->AddTaskFile(m_clips.filePath(clip));
            inputs << m_inputs.value(clip);
        }
        scripted().messages.clear();
        w.runJob();
        QCOMPARE(OneMessage(), QStringLiteral("The joining is completed successfully.|Complete"));
        QCOMPARE(w.statuses(), QStringList(clips.size(), StatusComplete));
        const MarkerReading reading = ReadMarkers(w.output()->text());
        const QString verdict = JoinVerdict(reading, inputs);
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict + QLatin1Char('\n') + reading.describe()));
        // The sound as long as the pictures, to one frame of sound, however many clips met.
        QVERIFY2(std::abs(reading.audioSeconds - reading.videoSeconds) <= 1152.0 / 44100,
                 qPrintable(reading.describe()));

        // Each row's chapter starts where its clip does, within a picture, named after the clip.
        const QStringList chapters =
            QString::fromUtf8(output("ffprobe", {"-show_entries", "chapter=start_time:chapter_tags=title", "-of",
                                                 "csv=p=0", w.output()->text()}))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(chapters.size(), clips.size());
        double start = 0;
        for (int i = 0; i < clips.size(); ++i) {
            const QStringList chapter = chapters[i].split(QLatin1Char(','));
            QCOMPARE(chapter.value(1), clips[i].section(QLatin1Char('.'), 0, 0));
            QVERIFY2(std::abs(chapter[0].toDouble() - start) <= 0.04, qPrintable(chapters[i]));
            start += inputs[i].seconds;
        }
        if (fitted == QStringLiteral("all"))
            return;

        // The copied clips' pictures bit for bit; the fitted one's count is what remains.
        QString error;
        const QStringList joined = FrameHashes(w.output()->text(), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QList<QStringList> sources;
        qsizetype copied = 0;
        for (const QString& clip : clips) {
            sources << (clip == fitted ? QStringList() : FrameHashes(m_clips.filePath(clip), error));
            QVERIFY2(error.isEmpty(), qPrintable(error));
            copied += sources.last().size();
        }
        qsizetype at = 0;
        for (int i = 0; i < clips.size(); ++i) {
            const qsizetype count = clips[i] == fitted ? joined.size() - copied : sources[i].size();
            QVERIFY2(count > 0, qPrintable(clips[i]));
            if (clips[i] != fitted)
                QVERIFY2(joined.mid(at, count) == sources[i], qPrintable(clips[i] + QStringLiteral(" is not copied")));
            at += count;
        }
        QCOMPARE(at, joined.size());
    }

    // A fitted clip is shown upright under the first clip's turn, whichever way it turns: a picture
    // white only in its top left quarter shows white there, in the frame turned upright.
    void fittedClipIsUpright_data() {
        QTest::addColumn<int>("rotation");
        dataRow("quarter turn", 90);
        dataRow("three quarters", 270);
    }
    void fittedClipIsUpright() {
        QFETCH(int, rotation);
        const QString turned = m_clips.filePath(QStringLiteral("turned%1.mp4").arg(rotation));
        const QString corner = m_clips.filePath(QStringLiteral("corner.avi"));
        output("ffmpeg", {"-y", "-i", m_clips.filePath(QStringLiteral("a.mp4")), "-c", "copy", "-metadata:s:v:0",
                          QStringLiteral("rotate=%1").arg(rotation), turned});
        output("ffmpeg",
               {"-y", "-f", "lavfi", "-i", "color=black:size=320x240:rate=25,drawbox=w=80:h=60:color=white:t=fill",
                "-t", "1", "-c:v", "mpeg4", "-q:v", "2", corner});
        QVERIFY(QFileInfo::exists(turned) && QFileInfo::exists(corner));
        Window w(Window::Real);
        w.selectProfile(CopyMp4, QStringLiteral(".mp4"));
        w.main->AddTaskFile(turned);
        w.main->AddTaskFile(corner);
        w.runJob();
        QCOMPARE(w.statuses(), QStringList(2, StatusComplete));
        // Shown 240 wide and 320 high, the 4:3 picture fills the middle 180 rows; its four quarters.
        const QByteArray quarters =
            output("ffmpeg", {"-ss", "1.8", "-i", w.output()->text(), "-frames:v", "1", "-vf",
                              "crop=240:180:0:70,scale=2:2,format=gray", "-f", "rawvideo", "-"});
        QVERIFY2(quarters.size() == 4 && uchar(quarters[0]) > 40 && uchar(quarters[1]) < 20 &&
                     uchar(quarters[2]) < 20 && uchar(quarters[3]) < 20,
                 quarters.toHex(' ').constData());
    }

    // A first clip the chosen container cannot hold stops the job at Start, before the window turns
    // busy, and names the clip, its codec and the profile that holds it.
    void firstClipTheContainerCannotHold() {
        Window w(Window::Real);
        w.selectProfile(CopyMp4, QStringLiteral(".mp4"));
        w.main->AddTaskFile(m_clips.filePath(QStringLiteral("first.wmv")));
        w.main->AddTaskFile(m_clips.filePath(QStringLiteral("a.mp4")));
        const QStringList before = w.statuses();
        w.runJob();
        QCOMPARE(OneMessage(), QStringLiteral("The first video \"first.wmv\" holds wmv2 video, which a .mp4 file "
                                              "cannot hold without re-encoding. Please choose the profile \"%1\" "
                                              "instead.|Choose Another Profile")
                                   .arg(CopyMkv));
        QCOMPARE(w.statuses(), before);
        QVERIFY(!QFileInfo::exists(w.output()->text()));
        QCOMPARE(w.leftInTemp(), QStringList());
        // The window never turned busy.
        QVERIFY(!w.button("tbtnStop")->isEnabled());
        QVERIFY(w.list()->isEnabled());
        QVERIFY(w.control<QWidget>("panBottomLeft")->isHidden());
    }

    // A copy stopped while it joins keeps the user's earlier output byte for byte.
    void stoppedCopyKeepsEarlierOutput() {
        Window w(Window::Real);
        w.selectProfile(CopyMkv, QStringLiteral(".mkv"));
        for (const char* clip : {"a.mp4", "b.mp4"})
            w.main->AddTaskFile(m_clips.filePath(QString::fromLatin1(clip)));
        w.output()->setText(w.work(QStringLiteral("out/movie.mkv")));
        const QByteArray earlier("the user's earlier output");
        writeFile(w.output()->text(), earlier);
        scripted().answerNext(platform::Yes);
        w.whenOutput(0, StatusJoining, [&] { w.button("tbtnStop")->click(); });
        w.runJob();
        QCOMPARE(scripted().messages.size(), 2);
        QCOMPARE(scripted().messages[1].text, QStringLiteral("The Joining is canceled."));
        QCOMPARE(readFile(w.output()->text()), earlier);
        QCOMPARE(w.leftInOutput(), QStringList{"movie.mkv"});
        QCOMPARE(w.leftInTemp(), QStringList());
    }

private:
    QTemporaryDir m_clips;
    QHash<QString, MarkerInput> m_inputs;
};

TESSALY_TEST_MAIN(TestCopyJoin)
#include "tst_copy_join.moc"

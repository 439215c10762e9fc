/*
 * Checks that JoinVerdict passes a correct join and names each fault planted in a broken one.
 * initTestCase makes four marker clips in m_dir and stores their MarkerInputs in m_inputs. verdict
 * reads both, so it relies on initTestCase running first. Each verdict row has ffmpeg join
 * first.mp4 with the row's second input through its filter graph, then reads the output's markers
 * and compares the verdict text with the expected fault. pictureShape checks only the picture
 * aspect read from a single filtered portrait clip.
 */
#include "support/ContentCheck.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

// The content check must tell a sound join from the faults a joiner makes: joins are made here by
// ffmpeg's concat filter from two marker clips, right and with one fault each.
class TestContentCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // silent.mkv's "-" sound and held.mkv's sound=3 beside seconds=1.5 give the silent and
        // held-picture inputs that later rows join.
        for (const auto& [name, text] :
             {std::pair{"first.mp4", "mpeg4 aac 25 320x240"}, std::pair{"second.mkv", "mpeg4 aac 30 320x240 seconds=3"},
              std::pair{"silent.mkv", "mpeg4 - 30 320x240 seconds=3"},
              std::pair{"held.mkv", "mpeg4 aac 30 320x240 seconds=1.5 sound=3"}}) {
            const MarkerClip clip = MarkerClipOf(QString::fromLatin1(text));
            QString error;
            // The MarkerInput is stored under the bare file name, so verdict can find it from the
            // row's "second" column.
            m_inputs[QString::fromLatin1(name)] = MakeInput(clip, path(name), error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }

    // Each row: the second input, the filter that makes the join of first and second (inputs [0] and
    // [1], silence as [2]; a graph ending in a label hands on [v] and [s], or [t] where it names one), further
    // output options, the shape the frame is asked to be shown at (0: the pictures' own), and the fault
    // the verdict must name (empty: it must pass).
    void verdict_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("graph");
        QTest::addColumn<QString>("options");
        QTest::addColumn<double>("shownFrame");
        QTest::addColumn<QString>("fault");
        // The graph ends without a label, so no -map is added and ffmpeg takes concat's unlabelled
        // outputs itself.
        const QString join = QStringLiteral("[0:v]fps=30[a];[1:v]fps=30[b];[a][0:a][b][1:a]concat=n=2:v=1:a=1");
        dataRow("correct join", "second.mkv", join, "", 0.0, "");
        dataRow("silent input joined as silence", "silent.mkv",
                "[0:v]fps=30[a];[1:v]fps=30[b];[2:a]atrim=end=3[s];[a][0:a][b][s]concat=n=2:v=1:a=1", "", 0.0, "");
        dataRow("last picture held under the sound", "held.mkv",
                "[0:v]fps=30[a];[1:v]fps=30,tpad=stop_mode=clone:stop_duration=1.5[b];[a][0:a][b][1:a]concat=n=2:v=1:"
                "a=1",
                "", 0.0, "");
        // Appending "[c][s]" labels concat's outputs, so the graph now ends in "]" and verdict
        // maps [v] and [s] explicitly.
        dataRow("shown at 16:9 as asked", "second.mkv", join + "[c][s];[c]setdar=16/9[v]", "", 16.0 / 9, "");
        dataRow("beeps where the input had none", "silent.mkv",
                "[0:v]fps=30[a];[1:v]fps=30[b];[0:a]atrim=end=3[s];[a][0:a][b][s]concat=n=2:v=1:a=1", "", 0.0, "beeps");
        dataRow("held picture cut with its sound", "held.mkv",
                "[0:v]fps=30[a];[1:v]fps=30[b];[1:a]atrim=end=1.5[c];[a][0:a][b][c]concat=n=2:v=1:a=1", "", 0.0,
                "beeps");
        dataRow("the first 40 ms of sound lost", "second.mkv",
                "[0:v]fps=30[a];[1:v]fps=30[b];[1:a]atrim=start=0.08,adelay=80:all=1[c];[a][0:a][b][c]concat=n=2:v=1:"
                "a=1",
                "", 0.0, "beeps");
        // The output has no picture from the second input: the first input's first frame is cloned
        // for 6 s while both sounds are joined on their own.
        dataRow("still picture under the sound", "second.mkv",
                "[0:v]fps=30,trim=end_frame=1,tpad=stop_mode=clone:stop_duration=6[v];[0:a][1:a]concat=n=2:v=0:a=1[s]",
                "", 0.0, "stands still");
        // The delayed sound comes out as [t], and verdict maps it instead of [s] because the graph
        // contains "[t]".
        dataRow("sound 100 ms late", "second.mkv", join + "[v][s];[s]adelay=100:all=1[t]", "", 0.0,
                "ms from its flash");
        dataRow(
            "picture squashed between bars", "second.mkv",
            "[0:v]fps=30[a];[1:v]fps=30,scale=320:180,pad=320:240:0:30,setsar=1[b];[a][0:a][b][1:a]concat=n=2:v=1:a=1",
            "", 0.0, "wide for 1 high");
        // Dropping the frames from 0.9 s to 1.9 s and renumbering timestamps shortens the first
        // picture by a second while its sound stays whole.
        dataRow("a second of picture missing", "second.mkv",
                "[0:v]fps=30,select='not(between(t,0.9,1.9))',setpts=N/30/"
                "TB[a];[1:v]fps=30[b];[a][0:a][b][1:a]concat=n=2:v=1:a=1",
                "", 0.0, "flashes");
        // setsar here instead of setdar changes the sample shape rather than the display shape
        // that was asked for.
        dataRow("sample shape set where the shape was asked", "second.mkv", join + "[c][s];[c]setsar=16/9[v]", "",
                16.0 / 9, "the frame is shown 2.370 wide");
        dataRow("4:2:2 pictures", "second.mkv", join, "-c:v libx264 -pix_fmt yuv422p", 0.0,
                "pictures in yuv422p, which many players refuse");
    }
    void verdict() {
        QFETCH(QString, second);
        QFETCH(QString, graph);
        QFETCH(QString, options);
        QFETCH(double, shownFrame);
        QFETCH(QString, fault);
        const QString output = path(QStringLiteral("join %1.mp4").arg(QTest::currentDataTag()));
        QStringList arguments{"-v",         "error", "-y",    "-i", path("first.mp4"),          "-i",
                              path(second), "-f",    "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-filter_complex",
                              graph};
        // Only a graph ending in a label needs explicit maps, and "[t]" takes precedence over
        // "[s]" when the graph names it.
        if (graph.endsWith(QLatin1Char(']')))
            arguments << "-map"
                      << "[v]"
                      << "-map" << (graph.contains(QLatin1String("[t]")) ? "[t]" : "[s]");
        arguments << "-c:v"
                  << "mpeg4"
                  << "-q:v"
                  << "3"
                  << "-c:a"
                  << "aac" << options.split(QLatin1Char(' '), Qt::SkipEmptyParts) << output;
        // A nonzero code fails the row before any markers are read. QProcess::execute also returns
        // negative codes when ffmpeg cannot start or crashes.
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"), arguments), 0);

        // A shownFrame of 0 passes nullopt, so the frame is judged against the pictures' own
        // shape.
        const QString text = JoinVerdict(ReadMarkers(output), {m_inputs[QStringLiteral("first.mp4")], m_inputs[second]},
                                         shownFrame > 0 ? std::optional(shownFrame) : std::nullopt);
        // The fault check only requires a substring, so the verdict may name other faults beside
        // the expected one.
        if (fault.isEmpty())
            QVERIFY2(text.isEmpty(), qPrintable(text));
        else
            QVERIFY2(text.contains(fault), qPrintable(QStringLiteral("expected \"%1\" in: %2").arg(fault, text)));
    }

    // A portrait picture fitted into a 4:3 frame keeps its shape between bars; a stretched one does not.
    void pictureShape_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<double>("aspect");
        dataRow("portrait between bars", "scale=320:240:force_original_aspect_ratio=decrease,pad=320:240:-1:-1",
                360.0 / 640);
        dataRow("portrait stretched", "scale=320:240,setsar=1", 320.0 / 240);
    }
    void pictureShape() {
        QFETCH(QString, filter);
        QFETCH(double, aspect);
        MarkerClip portrait;
        portrait.size = QSize(360, 640);
        const QString source = path("portrait.mp4");
        // m_dir lasts for the whole test, so the portrait clip is made by the first row and reused
        // by the second.
        if (!QFileInfo::exists(source))
            QCOMPARE(MakeMarkerClip(portrait, source), QString());
        const QString output = path(QStringLiteral("shape %1.mp4").arg(QTest::currentDataTag()));
        QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                                   {"-v", "error", "-y", "-i", source, "-vf", filter, "-c:v", "mpeg4", output}),
                 0);
        const MarkerReading reading = ReadMarkers(output);
        // The tolerance is 4% of the expected aspect. For 360/640 = 0.5625, readings from about
        // 0.540 to 0.585 pass, and 1.333 from the stretched row would fail.
        QVERIFY2(std::abs(reading.pictureAspect() - aspect) < 0.04 * aspect, qPrintable(reading.describe()));
    }

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Lets the Latin-1 literals in the data rows and argument lists be used as names directly.
    QString path(const char* name) const { return path(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    QHash<QString, MarkerInput> m_inputs;
};

TESSALY_TEST_MAIN(TestContentCheck)
#include "tst_content_check.moc"

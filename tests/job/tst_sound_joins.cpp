#include "job/Job.h"
#include "support/ContentCheck.h"
#include "support/ScriptedServices.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <tuple>

using namespace testing;

namespace {
const QString Encoding = QStringLiteral("Any device MP4 (H.264 + AAC)");
const QString CopyMp4 = QStringLiteral("Original quality MP4 (no re-encoding)");
constexpr double ClipSeconds = 4;

// What ffmpeg writes (`output`) or prints on its error channel, ebur128's summary among it.
QByteArray ffmpeg(const QStringList& arguments, bool output = false) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-nostats"} + arguments);
    process.waitForFinished(-1);
    return output ? process.readAllStandardOutput() : process.readAllStandardError();
}

// The integrated loudness (LUFS) and the true peak (dBTP) of `seconds` of `path` from `start`.
std::pair<double, double> loudnessOf(const QString& path, double start = 0, double seconds = 86400) {
    const QString printed = QString::fromUtf8(ffmpeg({"-ss", QString::number(start), "-t", QString::number(seconds),
                                                      "-i", path, "-af", "ebur128=peak=true", "-f", "null", "-"}));
    const QString summary = printed.mid(printed.lastIndexOf(QLatin1String("Summary:")));
    const auto value = [&](const char* what) {
        return QRegularExpression(QString::fromLatin1(what) + QStringLiteral(":\\s+(-?[0-9.]+)"))
            .match(summary)
            .captured(1)
            .toDouble();
    };
    return {value("I"), value("Peak")};
}

// The picture or the stretch of sound that holds least near `at` (an index): the sum of its values.
qsizetype quietestNear(const QByteArray& values, qsizetype stride, qsizetype at, qsizetype span, bool sound) {
    const auto amount = [&](qsizetype i) {
        qint64 sum = 0;
        for (qsizetype k = i * stride; k < (i + 1) * stride && k < values.size(); k += sound ? 2 : 1)
            sum += sound ? std::abs(*reinterpret_cast<const qint16*>(values.constData() + k)) : uchar(values[k]);
        return sum;
    };
    qsizetype quietest = at - span;
    for (qsizetype i = at - span; i <= at + span; ++i)
        if (amount(i) < amount(quietest))
            quietest = i;
    return quietest;
}
} // namespace

// Jobs that even the sound of their rows or fade through black where they meet, with the real encoder:
// each row's loudness as the profile says, its pictures as its profile makes them, and the fades at the
// junctions.
class TestSoundJoins : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        // A tone whose level moves, at about -35, -20 and -10 LUFS; the quiet one with a click each second
        // that its gain would lift far above full scale.
        for (const auto& [name, amplitude, click] :
             {std::tuple{"quiet.mp4", 0.036, 0.12}, {"middle.mp4", 0.204, 0.0}, {"loud.mp4", 0.646, 0.0}})
            ffmpeg({"-y", "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=320x240:rate=30:d=%1").arg(ClipSeconds),
                    "-f", "lavfi", "-i",
                    QStringLiteral("aevalsrc='%1*(sin(2*PI*220*t)+0.5*sin(2*PI*1100*t))*(0.6+0.4*sin(2*PI*0.5*t))+"
                                   "%3*sin(2*PI*3000*t)*lt(mod(t,1),0.002)':s=48000:d=%2")
                        .arg(amplitude)
                        .arg(ClipSeconds)
                        .arg(click),
                    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k",
                    m_clips.filePath(QString::fromLatin1(name))});
        QString error;
        m_marked =
            MakeInput(MarkerClipOf(QStringLiteral("libx264 aac 30 320x240 seconds=2.5 bed=0.05 -pix_fmt yuv420p")),
                      m_clips.filePath(QStringLiteral("marked.mp4")), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void init() { scripted().reset(); }

    // `target`: the loudness every row is brought to; NaN keeps each row's own.
    void levelsAndFades_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("loudness"); // the position chosen in the Loudness box
        QTest::addColumn<bool>("fade");
        QTest::addColumn<double>("target");
        QTest::addColumn<QStringList>("clips");
        const QStringList levels{"quiet.mp4", "middle.mp4", "loud.mp4"};
        dataRow("even, -16 LUFS", Encoding, 1, false, -16.0, levels);
        dataRow("even, -23 LUFS, pictures copied", CopyMp4, 2, false, -23.0, levels);
        dataRow("as recorded", Encoding, 0, false, qQNaN(), levels);
        dataRow("fade through black", Encoding, 0, true, qQNaN(), QStringList(3, "marked.mp4"));
    }
    void levelsAndFades() {
        QFETCH(QString, profile);
        QFETCH(int, loudness);
        QFETCH(bool, fade);
        QFETCH(double, target);
        QFETCH(QStringList, clips);
        Window w(Window::Real);
        w.selectProfile(profile, QStringLiteral(".mp4"));
        control<QComboBox>(*w.main->opSettingForm, "cmbVideoSize")->setCurrentIndex(0);
        control<QComboBox>(*w.main->opSettingForm, "cmbLoudness")->setCurrentIndex(loudness);
        control<QComboBox>(*w.main->opSettingForm, "cmbJoins")->setCurrentIndex(fade ? 1 : 0);
        for (int i = 0; i < clips.size(); ++i) {
            if (clips.indexOf(clips[i]) < i)
                scripted().answerNext(platform::Yes);
            w.main->AddTaskFile(m_clips.filePath(clips[i]));
        }
        scripted().messages.clear();
        w.runJob();
        QCOMPARE(OneMessage(), QStringLiteral("The joining is completed successfully.|Complete"));
        const QString output = w.output()->text();

        if (fade) {
            // Every marker outside the fades (the first beep of a row that fades in is within its fade),
            // the length of the rows together, and the darkest picture and the quietest sound within a
            // picture of each junction.
            QList<MarkerInput> inputs(3, m_marked);
            for (int i = 1; i < 3; ++i)
                inputs[i].beeps.removeFirst();
            const MarkerReading reading = ReadMarkers(output);
            const QString verdict = JoinVerdict(reading, inputs);
            QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
            QVERIFY2(std::abs(reading.videoSeconds - 3 * m_marked.seconds) <= 1 / reading.rate,
                     qPrintable(reading.describe()));
            const QByteArray pictures =
                ffmpeg({"-v", "error", "-i", output, "-vf", "scale=16:12,format=gray", "-f", "rawvideo", "-"}, true);
            const QByteArray sound =
                ffmpeg({"-v", "error", "-i", output, "-ac", "1", "-ar", "30000", "-f", "s16le", "-"}, true);
            for (int junction = 1; junction < 3; ++junction) {
                const qsizetype frame = std::lround(junction * m_marked.seconds * reading.rate);
                QVERIFY(std::abs(quietestNear(pictures, 16 * 12, frame, 8, false) - frame) <= 1);
                QVERIFY(std::abs(quietestNear(sound, 2000, frame, 8, true) - frame) <= 1);
            }
            return;
        }
        for (int i = 0; i < clips.size(); ++i) {
            const double measured = loudnessOf(output, i * ClipSeconds, ClipSeconds).first;
            const double wanted = std::isnan(target) ? loudnessOf(m_clips.filePath(clips[i])).first : target;
            QVERIFY2(std::abs(measured - wanted) <= (std::isnan(target) ? 0.5 : 1.0),
                     qPrintable(QStringLiteral("%1 at %2 LUFS, not %3").arg(clips[i]).arg(measured).arg(wanted)));
        }
        QVERIFY2(loudnessOf(output).second <= -1, "the true peak stands above -1 dBTP");
        QCOMPARE(QString::fromUtf8(ffmpeg({"-v", "error", "-i", output, "-f", "null", "-"})), QString());
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a", "-show_entries",
                                                "stream=sample_rate", "-of", "csv=p=0", output});
        QVERIFY(probe.waitForFinished(-1));
        QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray("48000"));
        if (profile == CopyMp4) {
            QString error;
            QStringList copied;
            for (const QString& clip : clips)
                copied << FrameHashes(m_clips.filePath(clip), error);
            QVERIFY2(FrameHashes(output, error) == copied && error.isEmpty(), "the pictures are not copied");
        }
    }

private:
    QTemporaryDir m_clips;
    MarkerInput m_marked;
};

TESSALY_TEST_MAIN(TestSoundJoins)
#include "tst_sound_joins.moc"

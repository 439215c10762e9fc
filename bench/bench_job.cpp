// Runs one job (four clips of different formats and frame sizes, a shipped profile) through the
// real main window's Start, and the same encoder commands bare, one after the other, in one run.
// Prints the wall times and their ratio, and the longest time the event loop went without running
// during the job (from the event dispatcher's wake-up to its next wait). Not a test: only figures.
//
//   bench_job [repeats] [clip-seconds]   (clips are made once into ~/.cache/tessaly-bench/)

#include "BenchReport.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "job/EncoderCommand.h"
#include "platform/Application.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedServices.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {
const char* const Profile = "AVI MPEG-4 (general use)";

void run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
}

// Four clips of `seconds` each in different containers and frame sizes, made with ffmpeg once.
QStringList clips(double seconds) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/tessaly-bench/job-%1s").arg(seconds);
    QDir().mkpath(folder);
    const QList<QStringList> kinds = {
        {"testsrc=size=320x240:rate=25", "-c:v", "mpeg4", "-c:a", "aac", "a.mp4"},
        {"testsrc2=size=640x360:rate=30", "-c:v", "mpeg4", "-c:a", "libmp3lame", "b.avi"},
        {"smptebars=size=352x288:rate=25", "-c:v", "mpeg1video", "-c:a", "mp2", "c.mpg"},
        {"rgbtestsrc=size=176x144:rate=15", "-c:v", "wmv2", "-c:a", "wmav2", "d.wmv"},
    };
    QStringList paths;
    for (const QStringList& kind : kinds) {
        const QString path = folder + QLatin1Char('/') + kind.last();
        if (!QFileInfo::exists(path))
            run(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", kind[0], "-f", "lavfi",
                                                      "-i", "sine=frequency=440", "-t", QString::number(seconds)} +
                                              kind.mid(1, 4) + QStringList{path});
        paths << path;
    }
    return paths;
}

// User and system time of this process so far.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct JobFigures {
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 longestGapMs = 0;
    QStringList statuses;
};

JobFigures throughTessaly(const QStringList& inputs, const QString& work) {
    testing::ProgramFolder folder;
    folder.copyShippedProfiles();
    folder.linkEncoder();
    TForms forms = CreateForms(folder.executablePath(), {});
    TMainForm& main = *forms.MainForm;
    main.show();
    main.cmbProfile->setCurrentIndex(main.cmbProfile->findText(QString::fromLatin1(Profile)));
    main.cmbProfileChange();
    for (const QString& input : inputs)
        main.AddTaskFile(input);
    main.edtOutputFile->setText(work + QStringLiteral("/tessaly.avi"));
    main.SettingForm->edtTempDir->setText(work + QStringLiteral("/temp"));
    main.SettingForm->chkOpenDir->setChecked(false);
    main.SettingForm->chkExit->setChecked(false);
    main.SettingForm->chkTurnoff->setChecked(false);
    main.SettingForm->rdbOverWrite->setChecked(true);

    JobFigures figures;
    // The event loop is not running from the moment it wakes until it is about to wait again; nested
    // processEvents() calls inside that stretch do not end it.
    QElapsedTimer busy;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] {
        if (!busy.isValid())
            busy.start();
    });
    const QMetaObject::Connection blocking = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
        if (busy.isValid())
            figures.longestGapMs = std::max(figures.longestGapMs, busy.elapsed());
        busy.invalidate();
    });
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    busy.start();
    main.tbtnStartClick();
    figures.seconds = wall.nsecsElapsed() / 1e9;
    figures.cpuSeconds = cpuSeconds() - cpuBefore;
    QObject::disconnect(awake);
    QObject::disconnect(blocking);
    for (int i = 0; i < main.ltvTask->topLevelItemCount(); ++i)
        figures.statuses << main.ltvTask->topLevelItem(i)->text(3);
    return figures;
}

// The same commands, one process after the other, output thrown away.
double bare(const QStringList& inputs, const QString& work, const QString& size, const QString& options) {
    const QString temp = work + QStringLiteral("/bare/");
    QDir().mkpath(temp);
    QElapsedTimer wall;
    wall.start();
    QStringList intermediates;
    for (int i = 0; i < inputs.size(); ++i) {
        intermediates << IntermediatePath(temp, i);
        run(QStringLiteral(TESSALY_ENCODER), ConversionCommand(inputs[i], intermediates.last(), size).arguments);
    }
    run(QStringLiteral(TESSALY_ENCODER),
        JoiningCommand(intermediates, work + QStringLiteral("/bare.avi"), options).arguments);
    const double seconds = wall.nsecsElapsed() / 1e9;
    for (const QString& path : intermediates)
        QFile::remove(path);
    return seconds;
}

// The size and option texts the job gives the encoder, read the way Start reads them.
std::pair<QString, QString> commandTexts() {
    testing::ProgramFolder folder;
    folder.copyShippedProfiles();
    TForms forms = CreateForms(folder.executablePath(), {});
    TMainForm& main = *forms.MainForm;
    main.show();
    main.cmbProfile->setCurrentIndex(main.cmbProfile->findText(QString::fromLatin1(Profile)));
    main.cmbProfileChange();
    return {main.BuildOutputSize(main.ProfilePath()), main.BuildEncoderOptions(main.ProfilePath())};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
} // namespace

int main(int argc, char** argv) {
    platform::TApplication app(argc, argv);
    testing::ScriptedServices services;
    platform::installServices(&services);
    testing::setScripted(&services);
    const QStringList arguments = QCoreApplication::arguments();
    const int repeats = arguments.size() > 1 ? arguments[1].toInt() : 3;
    const double clipSeconds = arguments.size() > 2 ? arguments[2].toDouble() : 5;

    const QStringList inputs = clips(clipSeconds);
    const auto [size, options] = commandTexts();
    std::printf("job: 4 clips of %.1f s, profile \"%s\", size %s, options%s\n", clipSeconds, Profile, qPrintable(size),
                qPrintable(options));

    std::vector<double> tessaly, plain, ratios;
    qint64 longestGap = 0;
    for (int r = 0; r < repeats; ++r) {
        QTemporaryDir work;
        // Alternate the order so that a warm cache favours neither.
        double b = 0;
        if (r % 2)
            b = bare(inputs, work.path(), size, options);
        const JobFigures t = throughTessaly(inputs, work.path());
        if (r % 2 == 0)
            b = bare(inputs, work.path(), size, options);
        if (t.statuses != QStringList(inputs.size(), QStringLiteral("Complete")))
            qFatal("the job did not complete: %s", qPrintable(t.statuses.join(QLatin1Char(','))));
        tessaly.push_back(t.seconds);
        plain.push_back(b);
        ratios.push_back(t.seconds / b);
        longestGap = std::max(longestGap, t.longestGapMs);
        std::printf("run %d: Tessaly %.3f s (its own CPU %.3f s), bare %.3f s, ratio %.3f, longest event-loop gap %lld "
                    "ms\n",
                    r + 1, t.seconds, t.cpuSeconds, b, t.seconds / b, static_cast<long long>(t.longestGapMs));
        std::fflush(stdout);
    }
    std::printf("median: Tessaly %.3f s, bare %.3f s, ratio %.3f (goal <= 1.02); longest event-loop gap %lld ms "
                "(goal < 50)\n",
                median(tessaly), median(plain), median(ratios), static_cast<long long>(longestGap));
    BenchReport("job through Tessaly (median)", median(tessaly), "s", "");
    BenchReport("same encoder commands bare (median)", median(plain), "s", "");
    BenchReport("job / bare (median)", median(ratios), "ratio", "<= 1.02");
    BenchReport("longest event-loop stall during a job", static_cast<double>(longestGap), "ms", "< 50");
    return 0;
}

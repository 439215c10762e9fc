#pragma once

#include "app/Main.h"
#include "job/FirstClipCheck.h"
#include "job/Job.h"
#include "prefs/Settings.h"

#include "support/ContentCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// One measured figure of the benchmark suite, printed as a tab-separated RESULT line that
// bench/run.sh gathers into its table and CSV file.
inline void BenchReport(const char* measure, double value, const char* unit, const char* goal) {
    std::printf("RESULT\t%s\t%.3f\t%s\t%s\n", measure, value, unit, goal);
    std::fflush(stdout);
}

// The frame size an option text names ("1280:720").
inline QString FrameOf(const QString& optionText) {
    return QRegularExpression(QStringLiteral("scale=(\\d+:\\d+)")).match(optionText).captured(1);
}

// The settings every job benchmark runs under: its own temp folder in `work`, the output overwritten
// without a question, and no completion action.
inline void UseBenchSettings(TMainForm& main, const QString& work) {
    GeneralSettings settings = main.SettingForm->Values();
    settings.tempDir = work + QStringLiteral("/temp");
    settings.openDir = settings.exit = settings.turnOff = false;
    settings.ask = settings.rename = false;
    settings.overwrite = true;
    main.SettingForm->SetValues(settings);
}

// Lets the event loop run until the job that Start began has ended: the job runs from the event loop,
// so Start returns at once.
inline void AwaitJob(const TMainForm& main) {
    if (!QTest::qWaitFor([&] { return !main.findChild<TJob*>() && !main.findChild<FirstClipCheck*>(); },
                         24 * 3600 * 1000))
        qFatal("the job did not end");
}

// Marker clips of `seconds` each, one per kind ("mp4 libx264 aac 30 1280x720 ..."), made with ffmpeg
// once into the user's cache under `set`; their names carry what they are made of and their place.
inline QStringList BenchClips(const QString& set, const QStringList& kinds, double seconds) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/tessaly-bench/%1-markers-%2s").arg(set).arg(seconds);
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < kinds.size(); ++i) {
        testing::MarkerClip clip = testing::MarkerClipOf(kinds[i].section(QLatin1Char(' '), 1));
        clip.seconds = seconds;
        const QString path =
            folder + QLatin1Char('/') +
            QString(kinds[i]).replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-")) +
            QString::number(i) + QLatin1Char('.') + kinds[i].section(QLatin1Char(' '), 0, 0);
        if (!QFileInfo::exists(path)) {
            const QString error = testing::MakeMarkerClip(clip, path);
            if (!error.isEmpty())
                qFatal("%s", qPrintable(error));
        }
        paths << path;
    }
    return paths;
}

// Starts `program` (looked up in PATH when it has no slash) with `arguments` and its standard output
// thrown away, its error output too when `quietErrors`; the caller waits for the child it returns.
inline pid_t SpawnQuiet(const QString& program, const QStringList& arguments, bool quietErrors) {
    std::vector<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        if (quietErrors)
            dup2(quiet, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

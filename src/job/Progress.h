#pragma once

#include <QString>

#include <optional>

enum class JobStage { Conversion, Joining };

// x taken to the nearest integer, halves to the even neighbour.
double Nearest(double x);

// The values the two bars are given after one chunk; a bar whose denominator is 0 gets none.
struct BarValues {
    std::optional<double> current;
    std::optional<double> total;
};

// Conversion: the current bar follows the row's run, the total bar covers 0 to 50 over all rows.
// Joining: both follow the joining run, the total bar covers 50 to 100.
BarValues ComputeBars(JobStage stage, double runPosition, double rowDuration, double doneDuration,
                      double totalDuration);

// What a bar of range 0 to 100 shows when given `value`: 101 to 65535 shows 100. A value below 0 or
// above 65535 is refused (nothing), and the bar keeps what it showed.
std::optional<int> BarShows(double value);

// What the progress panel shows: the two bars and the percent texts beside them.
struct ShownBars {
    int current = 0;
    int total = 0;
    QString currentText = QStringLiteral("0%");
    QString totalText = QStringLiteral("0%");
};

// Sets the bars in order and then both texts from what the bars show; a refused value ends the
// update there, so what follows it is left as it was. Returns false in that case.
bool ApplyBars(const BarValues& values, ShownBars& shown);

// The remaining estimate after `elapsed` ticks with the total bar at `totalPercent`; the last
// estimate is kept while the bar is at 0.
int RemainingEstimate(int elapsed, int totalPercent, int lastEstimate);

// The position the encoder reports: a decimal number with a point whatever the user's locale, blanks
// allowed around it. Nothing when the text holds no such number.
std::optional<double> ParsePosition(const QString& text);

// Follows the encoder's "Pos:" text over the runs of one stage. The first 20 chunks of every run are
// never read; after them only the first "Pos:" of a chunk counts, cut before the first "s". The
// position text carries over from run to run; the joining position never goes down.
class PositionTracker {
public:
    explicit PositionTracker(JobStage stage) : m_stage(stage) {}

    // A new run: chunk count and run position start again from 0.
    void startRun();
    // Takes one chunk; true when it was past the first 20 of its run, so the bars follow it.
    bool take(const QString& chunk);

    double runPosition() const { return m_runPosition; }
    const QString& positionText() const { return m_positionText; }

    // Chunks of a run that are never read.
    static constexpr int SkippedChunks = 20;

private:
    JobStage m_stage;
    int m_chunks = 0;
    double m_runPosition = 0;
    QString m_positionText;
};

#pragma once

#include <QHash>
#include <QString>

#include <array>

// The value copy of one task list row. Texts live in the row (caption and sub-items 0 to 9); the
// seconds are derived from the time texts whenever a record is read.
struct ltvItemData {
    QString FilePath;                      // caption
    QString LengthText;                    // sub-item 0
    QString FrameSize;                     // sub-item 1
    QString Status;                        // sub-item 2
    QString Title;                         // sub-item 3
    QString Reserved4;                     // sub-item 4
    std::array<QString, 5> ReservedTime{}; // sub-items 5 to 9
    double LengthSeconds = -1;
    std::array<double, 5> ReservedSeconds{-1, -1, -1, -1, -1};
};

// Which-codes of ReadTaskRecord and WriteTaskRecord.
inline constexpr int WhichAll = -2;
inline constexpr int WhichCaption = -1;
inline constexpr int WhichStatus = 2;

// Row status texts.
inline const QString StatusOK = QStringLiteral("OK");
inline const QString StatusConverting = QStringLiteral("Converting");
inline const QString StatusWaiting = QStringLiteral("Waiting for joining");
inline const QString StatusStop = QStringLiteral("Stop");
inline const QString StatusJoining = QStringLiteral("Joining");
inline const QString StatusComplete = QStringLiteral("Complete");

// How many rows carry each caption, so the duplicate question needs no walk over the whole list.
class TCaptionIndex {
public:
    void add(const QString& caption) { ++m_counts[caption]; }
    void remove(const QString& caption) {
        const auto it = m_counts.find(caption);
        if (it != m_counts.end() && --it.value() <= 0)
            m_counts.erase(it);
    }
    void clear() { m_counts.clear(); }
    bool contains(const QString& caption) const { return m_counts.contains(caption); }

private:
    QHash<QString, int> m_counts;
};

// One file an add operation left out, and why.
struct TNotAddedFile {
    QString path;
    QString reason;
};

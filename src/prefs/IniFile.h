#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A whole number as Tessaly reads it everywhere (INI values, the Output Settings checks): blanks
// before it, an optional sign, then decimal digits, or one to eight hexadecimal digits after "$",
// "0x" or "0X"; nothing may follow. Decimal numbers must fit a signed 32-bit integer; eight
// hexadecimal digits wrap into it ($FFFFFFFF is -1).
std::optional<int> ParseWholeNumber(QStringView text);

// Reads and writes text, integer and boolean values of one INI file. Names of sections and keys
// match without regard to case; a write replaces a value in place and keeps every other line, and
// each write replaces the whole file atomically, so a crash or a full disk never leaves half of it.
// Reading never creates or changes the file. A write that cannot be done throws TessalyError with
// the text "Unable to write to <path>".
class TIniFile {
public:
    static constexpr int MaxValueLength = 2047;

    explicit TIniFile(const QString& path);

    const QString& FileName() const { return m_path; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

private:
    struct Position {
        qsizetype sectionLine = -1; // index of the "[Section]" line, -1 when missing
        qsizetype keyLine = -1;     // index of the key's line, -1 when missing
        qsizetype insertAt = -1;    // where a missing key goes: after the section's last non-blank line
    };

    void Load() const;
    Position Find(const QString& section, const QString& key) const;
    void Save(const QList<QByteArray>& lines) const;

    QString m_path;
    mutable bool m_loaded = false;
    mutable bool m_exists = false;
    mutable QList<QByteArray> m_lines; // without line ends; a '\r' of a CRLF ending stays on its line
    mutable QByteArray m_lineEnd = "\n";
    mutable bool m_finalLineEnd = true;
};

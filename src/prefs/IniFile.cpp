/*
 * Reads and edits an INI-style file as raw byte lines, loaded once on first access. Sections and
 * keys match case-insensitively, and values are decoded from the local 8-bit encoding. Each write
 * edits a copy of the lines and saves the whole file through QSaveFile. Only after the save
 * succeeds does it update the cached lines.
 */
#include "prefs/IniFile.h"

#include "base/Paths.h"
#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

namespace {

bool IsBlank(char c) {
    // '\r' counts as blank, so lines of CRLF files trim the same as LF lines.
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArray Trimmed(const QByteArray& bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && IsBlank(bytes[begin]))
        ++begin;
    while (end > begin && IsBlank(bytes[end - 1]))
        --end;
    return bytes.mid(begin, end - begin);
}

// The name of a "[Section]" line, or nothing for any other line.
std::optional<QString> SectionName(const QByteArray& line) {
    const QByteArray text = Trimmed(line);
    if (!text.startsWith('['))
        return std::nullopt;
    // Without ']' the rest of the line is the name, so "[Main" names section Main.
    qsizetype close = text.indexOf(']');
    if (close < 0)
        close = text.size();
    return QString::fromLocal8Bit(Trimmed(text.mid(1, close - 1)));
}

// The key of a "Key=Value" line, or nothing for a line without "=".
std::optional<QString> KeyName(const QByteArray& line) {
    // Only the first '=' splits: in "a=b=c" the key is "a" and the value is "b=c".
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return QString::fromLocal8Bit(Trimmed(line.left(equals)));
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Accepts leading spaces or tabs and an optional sign, then decimal digits or hex after '$' or
// "0x". Any other character rejects the whole text.
std::optional<int> ParseWholeNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const QStringView rest = text.mid(i);
    if (rest.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    if (rest.startsWith(QLatin1Char('$')) ||
        (rest.size() > 2 && (rest.startsWith(QLatin1String("0x")) || rest.startsWith(QLatin1String("0X"))))) {
        const QStringView digits = rest.mid(rest.startsWith(QLatin1Char('$')) ? 1 : 2);
        // Up to eight hex digits, read as a 32-bit pattern: "$FFFFFFFF" gives -1, and "-$1" gives
        // -1.
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        for (QChar c : digits) {
            const char16_t u = c.unicode();
            int digit = -1;
            if (u >= '0' && u <= '9')
                digit = u - '0';
            else if (u >= 'a' && u <= 'f')
                digit = u - 'a' + 10;
            else if (u >= 'A' && u <= 'F')
                digit = u - 'A' + 10;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        const auto wrapped = static_cast<qint32>(static_cast<quint32>(value));
        return negative ? static_cast<qint32>(0u - static_cast<quint32>(wrapped)) : wrapped;
    }
    for (QChar c : rest) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Stopping once the magnitude passes 2^31 keeps the qint64 from overflowing. 2^31 itself
        // survives only with a minus sign: "-2147483648" gives the int minimum, and "2147483648"
        // fails the range check.
        if (value > qint64(1) << 31)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

TIniFile::TIniFile(const QString& path) : m_path(path) {}

void TIniFile::Load() const {
    // Loads at most once; a missing or unreadable file leaves no lines.
    if (m_loaded)
        return;
    m_loaded = true;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    const QByteArray content = file.readAll();
    if (content.isEmpty())
        return;
    m_lines = content.split('\n');
    m_finalLineEnd = content.endsWith('\n');
    // split() leaves an empty last element after a final newline, so "a\nb\n" would give three
    // parts. Dropping the last keeps it at two, and saving adds no blank line.
    if (m_finalLineEnd)
        m_lines.removeLast();
    const qsizetype firstEnd = content.indexOf('\n');
    // Only the first line decides whether new lines get CRLF.
    if (firstEnd > 0 && content[firstEnd - 1] == '\r')
        m_lineEnd = "\r\n";
}

TIniFile::Position TIniFile::Find(const QString& section, const QString& key) const {
    Load();
    Position position;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (const auto name = SectionName(m_lines[i]); name && SameName(*name, section)) {
            position.sectionLine = i;
            break;
        }
    }
    if (position.sectionLine < 0)
        return position;
    position.insertAt = position.sectionLine + 1;
    for (qsizetype i = position.sectionLine + 1; i < m_lines.size(); ++i) {
        if (SectionName(m_lines[i]))
            break;
        // insertAt follows the section's last non-blank line, so a new key goes before the blank
        // lines that separate sections.
        if (!Trimmed(m_lines[i]).isEmpty())
            position.insertAt = i + 1;
        // The first matching key in the first matching section wins; the loop continues only to
        // find insertAt.
        if (position.keyLine < 0) {
            if (const auto name = KeyName(m_lines[i]); name && SameName(*name, key))
                position.keyLine = i;
        }
    }
    return position;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Position position = Find(section, key);
    if (position.keyLine < 0)
        return defaultValue;
    const QByteArray& line = m_lines[position.keyLine];
    QByteArray value = Trimmed(line.mid(line.indexOf('=') + 1));
    // One pair of matching quotes is stripped: "'a b'" reads as a b, while "'a" keeps its quote.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    QString text = QString::fromLocal8Bit(value);
    if (text.size() > MaxValueLength)
        text.truncate(MaxValueLength);
    return text;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const QString text = ReadString(section, key, QString());
    return ParseWholeNumber(text).value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    // Any nonzero number is true, e.g. "2" or "$10". Text that does not parse gives the default,
    // so "yes" yields whatever default was passed.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    const Position position = Find(section, key);
    QString oneLine = value;
    // A line break would end the value and start a foreign line.
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray encodedValue = oneLine.toLocal8Bit();

    QList<QByteArray> lines = m_lines;
    if (position.keyLine >= 0) {
        const QByteArray& old = lines[position.keyLine];
        // The old line up to and including '=' is kept, so the key's spelling and spacing stay as
        // written, and its trailing CR is restored.
        QByteArray line = old.left(old.indexOf('=') + 1) + encodedValue;
        if (old.endsWith('\r'))
            line += '\r';
        lines[position.keyLine] = line;
    } else {
        const QByteArray cr = m_lineEnd == "\r\n" ? QByteArray("\r") : QByteArray();
        const QByteArray keyLine = key.toLocal8Bit() + '=' + encodedValue + cr;
        if (position.sectionLine >= 0) {
            lines.insert(position.insertAt, keyLine);
        } else {
            lines.append('[' + section.toLocal8Bit() + ']' + cr);
            lines.append(keyLine);
        }
    }
    // Save throws before any member changes, so a failed write leaves the cache as it was; after a
    // save the file always ends with a newline.
    Save(lines);
    m_lines = lines;
    m_exists = true;
    m_finalLineEnd = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::Save(const QList<QByteArray>& lines) const {
    const auto fail = [this] {
        throw platform::TessalyError(QStringLiteral("Unable to write to %1").arg(m_path));
    };
    const QFileInfo info(m_path);
    // Both the existing file and its folder must pass MayWrite before writing is tried.
    if ((info.exists() && !MayWrite(m_path)) || !MayWrite(info.absolutePath()))
        fail();
    QByteArray content;
    for (const QByteArray& line : lines) {
        content += line;
        content += '\n';
    }
    // QSaveFile replaces the target only on commit, so a short write or a failed commit leaves the
    // old file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        fail();
}

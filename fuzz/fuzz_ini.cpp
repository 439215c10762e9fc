// The INI accessor on arbitrary file bytes. An input is three lines naming a section, a key and a
// value, followed by the bytes of the file; an input of fewer lines is all file, read with the
// names of the stored profile position. Every read must survive any file, and reading must leave
// the file as it was. When the names and the value are ones the accessor can store, a write of the
// value must read back as written and keep every other line of the file byte for byte; so must a
// write of a whole number.

#include "FuzzCheck.h"
#include "prefs/IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

const QString& scratchPath() {
    // tmpfs keeps the two file writes of every input cheap.
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/tessaly-fuzz-ini-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/tessaly-fuzz-ini-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("Preferences.ini"));
    return path;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    fuzz::require(file.open(QIODevice::ReadOnly), "the INI file cannot be read back");
    return file.readAll();
}

void setFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    fuzz::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                  "the INI file cannot be prepared");
}

QList<QByteArray> linesOf(const QByteArray& content) {
    if (content.isEmpty())
        return {};
    QList<QByteArray> lines = content.split('\n');
    if (content.endsWith('\n'))
        lines.removeLast();
    return lines;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

bool hasBlankEnds(const QString& text) {
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

// A section name that its "[Section]" line gives back.
bool storableSection(const QString& name) {
    return !hasBlankEnds(name) && !name.contains(QLatin1Char(']')) && !name.contains(QLatin1Char('\r'));
}

// A key name that its "Key=Value" line gives back, and whose line is no section line.
bool storableKey(const QString& name) {
    return !hasBlankEnds(name) && !name.contains(QLatin1Char('=')) && !name.contains(QLatin1Char('\r')) &&
           !name.startsWith(QLatin1Char('['));
}

// What a read gives back after a write of `value`, or nothing when the read changes it by design:
// line breaks become blanks, blanks around it and one pair of matching quotes go, and only the
// first MaxValueLength characters are returned.
std::optional<QString> readBackOf(QString value) {
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool quoted = value.size() >= 2 &&
                        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
                        value.back() == value.front();
    if (hasBlankEnds(value) || quoted || value.size() > TIniFile::MaxValueLength)
        return std::nullopt;
    return value;
}

bool endsWithValue(QByteArray line, const QByteArray& value) {
    if (line.endsWith('\r'))
        line.chop(1);
    return line.endsWith('=' + value);
}

// The file after the write is the file before it with one line replaced or inserted (the key's
// line), or with the section's header and the key's line appended; every other line is unchanged.
void requireOnlyKeyLineChanged(const QByteArray& before, const QByteArray& after, const QString& section,
                               const QByteArray& value) {
    fuzz::require(after.endsWith('\n'), "a written file does not end with a line end");
    const QList<QByteArray> old = linesOf(before);
    const QList<QByteArray> now = linesOf(after);
    const qsizetype common = std::min(old.size(), now.size());
    qsizetype prefix = 0;
    while (prefix < common && old[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < common - prefix && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const qsizetype removed = old.size() - prefix - suffix;
    const qsizetype added = now.size() - prefix - suffix;
    if (removed == 0 && added == 0)
        return; // the key already held the value
    if (added == 2) {
        fuzz::require(removed == 0 && suffix == 0, "a new section is not appended at the end");
        QByteArray header = now[prefix];
        if (header.endsWith('\r'))
            header.chop(1);
        fuzz::require(header == '[' + section.toLocal8Bit() + ']', "the header of a new section is not its own");
    } else {
        fuzz::require(added == 1 && removed <= 1, "a write changed lines other than the key's");
        fuzz::require(removed == 0 || old[prefix].contains('='), "a write replaced a line that held no key");
    }
    fuzz::require(endsWithValue(now[prefix + added - 1], value), "the written line does not hold the value");
}

void requireRoundTrip(const QString& path, const QString& section, const QString& key, const QString& value,
                      const QString& expected) {
    const QByteArray before = fileBytes(path);
    TIniFile writer(path);
    writer.WriteString(section, key, value);
    fuzz::require(writer.ReadString(section, key, QString()) == expected, "a written text reads back changed");
    fuzz::require(TIniFile(path).ReadString(section, key, QString()) == expected,
                  "a written text reads back changed from the file");
    requireOnlyKeyLineChanged(before, fileBytes(path), section, expected.toLocal8Bit());
}

void requireIntegerRoundTrip(const QString& path, const QString& section, const QString& key, int number) {
    const QByteArray before = fileBytes(path);
    TIniFile(path).WriteInteger(section, key, number);
    fuzz::require(TIniFile(path).ReadInteger(section, key, number == 0 ? 1 : 0) == number,
                  "a written number reads back changed");
    requireOnlyKeyLineChanged(before, fileBytes(path), section, QByteArray::number(number));
}

int numberFrom(const QByteArray& bytes) {
    quint32 folded = 2166136261u;
    for (char c : bytes)
        folded = (folded ^ static_cast<quint8>(c)) * 16777619u;
    return static_cast<qint32>(folded);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QByteArray> head;
    qsizetype bodyStart = 0;
    while (head.size() < 3) {
        const qsizetype end = input.indexOf('\n', bodyStart);
        if (end < 0)
            break;
        head.append(input.mid(bodyStart, end - bodyStart));
        bodyStart = end + 1;
    }
    if (head.size() < 3) {
        head = {"Main", "Profile", "0"};
        bodyStart = 0;
    }
    const QString section = QString::fromUtf8(head[0]);
    const QString key = QString::fromUtf8(head[1]);
    const QString value = QString::fromUtf8(head[2]);
    const QByteArray content = input.mid(bodyStart);

    const QString& path = scratchPath();
    setFileBytes(path, content);
    {
        const TIniFile ini(path);
        const QString text = ini.ReadString(section, key, QString());
        fuzz::require(text.size() <= TIniFile::MaxValueLength, "a read returned more than the longest value");
        ini.ReadInteger(section, key, 0);
        ini.ReadBool(section, key, false);
    }
    fuzz::require(fileBytes(path) == content, "reading changed the file");

    if (!storableSection(section) || !storableKey(key))
        return 0;
    if (const std::optional<QString> expected = readBackOf(value))
        requireRoundTrip(path, section, key, value, *expected);
    requireIntegerRoundTrip(path, section, key, numberFrom(head[2]));
    return 0;
}

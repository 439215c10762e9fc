/*
 * Exercises TIniFile, which reads and writes Preferences.ini, and ParseWholeNumber, using files
 * written into a fresh temporary folder for each test. Reads are checked for how they handle
 * section and key names, blanks, quotes, line endings and duplicates, and for leaving the file
 * byte for byte as it was. Writes are checked for changing only one line, or appending it where it
 * belongs, and for throwing TessalyError when the file cannot be written. readFile and writeFile
 * move raw bytes, so line endings are compared exactly.
 */
#include "platform/Errors.h"
#include "prefs/IniFile.h"
#include "support/ProgramFolder.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using testing::dataRow;
using testing::readFile;
using testing::writeFile;

namespace {
// Every test keeps its file under this one name inside its own temporary folder, which is removed
// together with the folder.
QString iniPath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("Preferences.ini"));
}
} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void readText_data() {
        testing::columns<QByteArray, QString, QString, QString>({"content", "section", "key", "expected"});
        const QString dflt = QStringLiteral("<default>");
        dataRow("plain", QByteArray("[Main]\nKey=value\n"), "Main", "Key", "value");
        dataRow("names ignore case", QByteArray("[mAiN]\nkEY=v\n"), "Main", "Key", "v");
        dataRow("blanks around", QByteArray("  [ Main ]  \n  Key  =   a b  \n"), "Main", "Key", "a b");
        dataRow("double quotes", QByteArray("[Main]\nKey=\" x \"\n"), "Main", "Key", " x ");
        dataRow("single quotes", QByteArray("[Main]\nKey='y'\n"), "Main", "Key", "y");
        // Quotes are stripped only when both ends carry the same kind; here they differ, so the
        // value keeps both.
        dataRow("unmatched quotes kept", QByteArray("[Main]\nKey=\"y'\n"), "Main", "Key", "\"y'");
        dataRow("crlf", QByteArray("[Main]\r\nKey=value\r\nOther=1\r\n"), "Main", "Key", "value");
        dataRow("no final newline", QByteArray("[Main]\nKey=last"), "Main", "Key", "last");
        // The first matching key in the section is the one read and later ones are ignored;
        // WriteString likewise replaces only the first.
        dataRow("first duplicate wins", QByteArray("[Main]\nKey=1\nKey=2\n"), "Main", "Key", "1");
        // A key is looked up only inside the section asked for, so the same key in another section
        // gives the default.
        dataRow("key of a foreign section", QByteArray("[Other]\nKey=x\n[Main]\nZ=1\n"), "Main", "Key", dflt);
        dataRow("missing section", QByteArray("[Other]\nKey=x\n"), "Main", "Key", dflt);
        dataRow("comment is no key", QByteArray("[Main]\n;Key=x\n"), "Main", "Key", dflt);
        dataRow("empty value", QByteArray("[Main]\nKey=\n"), "Main", "Key", "");
        dataRow("value with equals", QByteArray("[Main]\nKey=a=b\n"), "Main", "Key", "a=b");
        dataRow("utf-8", QByteArray("[Main]\nKey=/home/j\xc3\xb6rg/v.avi\n"), "Main", "Key",
                QString::fromUtf8("/home/j\xc3\xb6rg/v.avi"));
    }
    void readText() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QTemporaryDir dir;
        writeFile(iniPath(dir), content);
        const TIniFile ini(iniPath(dir));
        QTEST(ini.ReadString(section, key, QStringLiteral("<default>")), "expected");
        // Reading must never rewrite or normalise the file, whatever it contains.
        QCOMPARE(readFile(iniPath(dir)), content);
    }

    void longValueIsCut() {
        QTemporaryDir dir;
        // 3000 characters go in, and the value read back is cut to 2047.
        writeFile(iniPath(dir), "[Main]\nKey=" + QByteArray(3000, 'x') + "\n");
        const QString value = TIniFile(iniPath(dir)).ReadString(QStringLiteral("Main"), QStringLiteral("Key"), {});
        QCOMPARE(value.size(), 2047);
    }

    void missingFileGivesDefaultsAndStaysMissing() {
        QTemporaryDir dir;
        const TIniFile ini(iniPath(dir));
        QCOMPARE(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Version"), QStringLiteral("2.0")),
                 QStringLiteral("2.0"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Profile"), 7), 7);
        QVERIFY(!QFile::exists(iniPath(dir)));
    }

    // A quoted number reads as the number.
    void readInteger() {
        QTemporaryDir dir;
        writeFile(iniPath(dir), "[Main]\nN=\"3\"\n");
        QCOMPARE(TIniFile(iniPath(dir)).ReadInteger(QStringLiteral("Main"), QStringLiteral("N"), -99), 3);
    }

    void readBool_data() {
        testing::columns<QByteArray, bool, bool>({"value", "defaultValue", "expected"});
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        // Any number other than zero reads as true, in decimal or hex; text that is not a number,
        // or an empty value, gives the default either way.
        QTest::newRow("2") << QByteArray("2") << false << true;
        QTest::newRow("0x10") << QByteArray("0x10") << false << true;
        QTest::newRow("yes gives default true") << QByteArray("yes") << true << true;
        QTest::newRow("yes gives default false") << QByteArray("yes") << false << false;
        QTest::newRow("empty gives default") << QByteArray("") << true << true;
    }
    void readBool() {
        QFETCH(QByteArray, value);
        QFETCH(bool, defaultValue);
        QTemporaryDir dir;
        writeFile(iniPath(dir), "[Main]\nB=" + value + "\n");
        QTEST(TIniFile(iniPath(dir)).ReadBool(QStringLiteral("Main"), QStringLiteral("B"), defaultValue), "expected");
    }

    void write_data() {
        testing::columns<QByteArray, QByteArray>({"before", "after"});
        dataRow("new file", QByteArray(), QByteArray("[Main]\nKey=new\n"));
        // Only the value is replaced. The key keeps its own case and the blanks before the equals
        // sign, and the blank after the old value goes. The comment, the other keys and the same
        // name under [Foreign] stay as they were.
        dataRow("replace in place keeps the rest",
                QByteArray("; comment\n[Main]\nA=1\nkey = old \nB=2\n[Foreign]\nKey=x\n"),
                QByteArray("; comment\n[Main]\nA=1\nkey =new\nB=2\n[Foreign]\nKey=x\n"));
        dataRow("first duplicate replaced", QByteArray("[Main]\nKey=1\nKey=2\n"),
                QByteArray("[Main]\nKey=new\nKey=2\n"));
        // A new key goes after the section's last line with content, before the blank line that
        // separates it from the next section.
        dataRow("append key at end of its section", QByteArray("[Main]\nA=1\n\n[Other]\nB=2\n"),
                QByteArray("[Main]\nA=1\nKey=new\n\n[Other]\nB=2\n"));
        dataRow("append section", QByteArray("[Other]\nB=2\n"), QByteArray("[Other]\nB=2\n[Main]\nKey=new\n"));
        // A last line without a newline is ended first, and the new key follows it.
        dataRow("missing final newline", QByteArray("[Main]\nA=1"), QByteArray("[Main]\nA=1\nKey=new\n"));
        dataRow("crlf kept", QByteArray("[Main]\r\nKey=old\r\nA=1\r\n"), QByteArray("[Main]\r\nKey=new\r\nA=1\r\n"));
        // New lines take the CRLF ending that the file already uses.
        dataRow("crlf for new lines", QByteArray("[Other]\r\nB=2\r\n"),
                QByteArray("[Other]\r\nB=2\r\n[Main]\r\nKey=new\r\n"));
        dataRow("foreign key of the same name untouched", QByteArray("[Other]\nKey=x\n"),
                QByteArray("[Other]\nKey=x\n[Main]\nKey=new\n"));
    }
    void write() {
        QFETCH(QByteArray, before);
        QTemporaryDir dir;
        // The new-file row passes a null QByteArray, so no file is written and WriteString has to
        // create it.
        if (!before.isNull())
            writeFile(iniPath(dir), before);
        TIniFile ini(iniPath(dir));
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("new"));
        QTEST(readFile(iniPath(dir)), "after");
        QCOMPARE(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Key"), {}), QStringLiteral("new"));
    }

    void writeNumbersAndFlags() {
        QTemporaryDir dir;
        TIniFile ini(iniPath(dir));
        ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Profile"), -1);
        ini.WriteBool(QStringLiteral("Main"), QStringLiteral("Ask"), true);
        ini.WriteBool(QStringLiteral("Main"), QStringLiteral("Rename"), false);
        // Integers and flags are written as decimal text, true as 1 and false as 0, appended in
        // call order under one new section.
        QCOMPARE(readFile(iniPath(dir)), QByteArray("[Main]\nProfile=-1\nAsk=1\nRename=0\n"));
    }

    void lineBreaksCannotInjectKeys() {
        QTemporaryDir dir;
        TIniFile ini(iniPath(dir));
        // The value contains line breaks; after writing, a fresh reader must find no [Evil]
        // section built from them.
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("Output File"), QStringLiteral("a\n[Evil]\nX=1"));
        const TIniFile again(iniPath(dir));
        QCOMPARE(again.ReadString(QStringLiteral("Evil"), QStringLiteral("X"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }

    void unwritableFails_data() {
        testing::columns<bool>({"lockFolder"});
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }
    void unwritableFails() {
        QFETCH(bool, lockFolder);
        QTemporaryDir dir;
        const QByteArray before("[Main]\nKey=old\n");
        writeFile(iniPath(dir), before);
        const QString locked = lockFolder ? dir.path() : iniPath(dir);
        // 0444 makes the file read-only and 0555 makes the folder read-only; either must make
        // WriteString throw.
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), lockFolder ? 0555 : 0444) == 0);
        TIniFile ini(iniPath(dir));
        QString message;
        try {
            ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("new"));
        } catch (const platform::TessalyError& error) {
            message = error.text();
        }
        ::chmod(QFile::encodeName(locked).constData(), lockFolder ? 0755 : 0644);
        // The thrown text carries no full stop; the general error handler adds one when it shows
        // the text.
        QCOMPARE(message, QStringLiteral("Unable to write to ") + iniPath(dir));
        // A failed write leaves the old content whole.
        QCOMPARE(readFile(iniPath(dir)), before);
    }

    void missingFolderFails() {
        QTemporaryDir dir;
        // The folder is never made, so writing into it throws rather than creating it.
        TIniFile ini(dir.filePath(QStringLiteral("missing/Preferences.ini")));
        QVERIFY_THROWS_EXCEPTION(platform::TessalyError,
                                 ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("v")));
    }

    // The numbers of Preferences.ini, the profiles and the Output Settings' boxes.
    void wholeNumbers_data() {
        testing::columns<QString, int>({"text", "value"}); // -99: not a whole number
        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("plus") << "+5" << 5;
        QTest::newRow("leading blanks") << "   1500" << 1500;
        QTest::newRow("trailing blank") << "1500 " << -99;
        QTest::newRow("inner blank") << "1 5" << -99;
        // Hex takes 0x, 0X or a dollar sign as its prefix, and a minus sign may stand before the
        // prefix.
        QTest::newRow("hex 0x") << "0x10" << 16;
        QTest::newRow("hex 0X") << "0X1f" << 31;
        QTest::newRow("hex dollar") << "$FF" << 255;
        QTest::newRow("negative hex") << "-0x10" << -16;
        // Eight hex digits fill 32 bits, so FFFFFFFF wraps to -1 rather than failing; a ninth
        // digit is out of range.
        QTest::newRow("eight hex digits wrap") << "$FFFFFFFF" << -1;
        QTest::newRow("nine hex digits") << "$100000000" << -99;
        QTest::newRow("0x alone") << "0x" << -99;
        QTest::newRow("max") << "2147483647" << 2147483647;
        QTest::newRow("min") << "-2147483648" << int(-2147483647 - 1);
        // Decimal text one past 2147483647 fails instead of wrapping, unlike eight-digit hex.
        QTest::newRow("overflow") << "2147483648" << -99;
        QTest::newRow("text") << "yes" << -99;
        QTest::newRow("trailing text") << "12ab" << -99;
        QTest::newRow("empty") << "" << -99;
        QTest::newRow("sign only") << "-" << -99;
        // Only the digits 0 to 9 count.
        QTest::newRow("arabic digits are no digits") << QString::fromUtf8("\xd9\xa1") << -99;
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        // A text that is not a whole number gives nullopt, which becomes -99 here so every row
        // fits one int column.
        QTEST(ParseWholeNumber(text).value_or(-99), "value");
    }
};

TESSALY_TEST_MAIN(TestIniFile)
#include "tst_ini_file.moc"

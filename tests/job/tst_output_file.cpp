/*
 * Exercises the output-path rules and the working-file lifecycle through the OutputFile functions.
 * pathRules builds an "a b/" folder under a temporary directory and writes the listed files there
 * first. It then checks that OutputWithExtension followed by WrittenOutputPath gives the expected
 * path, and that RefuseOutput refuses exactly the rows that carry a refusal text. workingOutput
 * creates a WorkingOutput for an output, writes into it and commits it, checking content, mode and
 * leftovers. staleWork checks which folder names RemoveStaleWork leaves in place.
 */
#include "job/OutputFile.h"
#include "support/ProgramFolder.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using testing::dataRow;
using testing::readFile;
using testing::writeFile;

namespace {
// Hidden entries are included, so a leftover dot-folder from a working output would make the
// comparisons fail; "." and ".." are excluded so an empty folder gives an empty list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

// The output's rules in one place: the extension Start appends, the "_1" of Rename, the outputs
// Start refuses, and the working file that becomes the output.
class TestOutputFile : public QObject {
    Q_OBJECT

private slots:
    void pathRules_data() {
        // "typed" in the work folder; "files" there before (":ro" read-only); "written" the path the
        // joining run writes; "refusal" the start of Start's message, empty for none.
        testing::columns<QString, QString, QStringList, bool, QStringList, QString, QString>(
            {"typed", "extension", "files", "rename", "inputs", "written", "refusal"});
        const QStringList none;
        dataRow("no extension", "movie", ".mpg", none, false, none, "movie.mpg", "");
        // An extension that differs from the wanted one is not replaced, so "movie.avi" with
        // ".mpg" becomes "movie.avi.mpg"; the next row shows a match that differs only in letter
        // case counts as present.
        dataRow("another extension", "movie.avi", ".mpg", none, false, none, "movie.avi.mpg", "");
        dataRow("letter case", "MOVIE.MPG", ".mpg", none, false, none, "MOVIE.MPG", "");
        dataRow("dot in the folder", "o.mpg/movie", ".mpg", none, false, none, "o.mpg/movie.mpg", "");
        dataRow("rename, there", "movie.mpg", ".mpg", QStringList{"movie.mpg"}, true, none, "movie_1.mpg", "");
        dataRow("rename, not there", "movie.mpg", ".mpg", none, true, none, "movie.mpg", "");
        // "_1" goes before the extension, and the expected result carries the extension as passed
        // in (".mpg") rather than as typed (".MPG").
        dataRow("rename, letter case", "Movie.MPG", ".mpg", QStringList{"Movie.MPG"}, true, none, "Movie_1.mpg", "");
        dataRow("rename, two dots", "my.movie.mpg", ".mpg", QStringList{"my.movie.mpg"}, true, none, "my.movie_1.mpg",
                "");
        dataRow("overwrite, there", "movie.mpg", ".mpg", QStringList{"movie.mpg"}, false, none, "movie.mpg", "");
        dataRow("an input", "movie.mpg", ".mpg", none, false, QStringList{"movie.mpg"}, "movie.mpg",
                "The output file \"%1\" is one of the input files.");
        // Refusal is judged on the path with the extension appended, so typing "movie" still
        // collides with the input "movie.mpg".
        dataRow("an input but for the extension", "movie", ".mpg", none, false, QStringList{"movie.mpg"}, "movie.mpg",
                "The output file \"%1\" is one of the input files.");
        // The input check runs on the renamed path: movie.mpg exists, rename gives movie_1.mpg,
        // and that is an input.
        dataRow("renamed onto an input", "movie.mpg", ".mpg", QStringList{"movie.mpg"}, true,
                QStringList{"movie_1.mpg"}, "movie_1.mpg", "The output file \"%1\" is one of the input files.");
        dataRow("read-only", "movie.mpg", ".mpg", QStringList{"movie.mpg:ro"}, false, none, "movie.mpg",
                "The output file \"%1\" is read-only.");
    }
    void pathRules() {
        QFETCH(QString, typed);
        QFETCH(QString, extension);
        QFETCH(QStringList, files);
        QFETCH(bool, rename);
        QFETCH(QStringList, inputs);
        QFETCH(QString, written);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        // The folder name holds a space, so every rule runs on a path that contains one.
        const QString base = dir.path() + QStringLiteral("/a b/");
        for (const QString& file : files) {
            // section() drops a ":ro" marker, so "movie.mpg:ro" writes movie.mpg; chopped(3)
            // strips the same marker for the permission call.
            writeFile(base + file.section(QLatin1Char(':'), 0, 0), "the user's");
            if (file.endsWith(QLatin1String(":ro")))
                QFile::setPermissions(base + file.chopped(3), QFile::ReadOwner);
        }
        QStringList paths;
        for (const QString& input : inputs)
            paths << base + input;
        // The same extended path feeds both checks; RefuseOutput also gets the written path, which
        // is the one its message quotes.
        const QString output = OutputWithExtension(base + typed, extension);
        QCOMPARE(WrittenOutputPath(output, extension, rename), base + written);
        const std::optional<OutputRefusal> refused = RefuseOutput(output, base + written, paths);
        QCOMPARE(refused.has_value(), !refusal.isEmpty());
        if (refused) {
            // Messages are compared by prefix, with %1 filled by the written path, because the
            // text may go on after it.
            QVERIFY2(refused->text.startsWith(refusal.arg(base + written)), qPrintable(refused->text));
            QCOMPARE(refused->title, QStringLiteral("Icorrect Filename"));
        }
    }

    // A complete join replaces the earlier file in one step with its mode; a failed one keeps the
    // joined video for the user; a name the folder cannot take is found before any work.
    void workingOutput() {
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("movie.avi"));
        writeFile(output, "earlier");
        QFile::setPermissions(output, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QString error, kept;
        {
            WorkingOutput working;
            QVERIFY(working.Create(output, error));
            QVERIFY(working.path() != output);
            // 0x0077 covers the Group and Other permission bits, so the working file's folder must
            // be open to its owner alone.
            QCOMPARE(QFileInfo(FolderOf(working.path())).permissions() & 0x0077, QFile::Permissions());
            writeFile(working.path(), "joined");
            QVERIFY(working.Commit(output, error, kept));
        }
        QCOMPARE(readFile(output), QByteArray("joined"));
        // The User flags depend on who runs the test, so only the Owner, Group and Other bits are
        // compared.
        QCOMPARE(QFile::permissions(output) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // Only movie.avi remains after the scope ends, so the commit left no working folder
        // behind.
        QCOMPARE(entries(dir.path()), QStringList{"movie.avi"});

        {
            WorkingOutput working;
            // A name of 260 characters exceeds the common 255-byte file-name limit, so Create must
            // fail and say why.
            QVERIFY(!working.Create(dir.filePath(QString(256, QLatin1Char('n')) + QStringLiteral(".avi")), error));
            QVERIFY(!error.isEmpty());
        }
        QCOMPARE(entries(dir.path()), QStringList{"movie.avi"});

        // Kept under its own name, or where that name is taken, where it is.
        const QString taken = dir.filePath(QStringLiteral("taken.avi"));
        // taken.avi is a non-empty folder, so Commit cannot put the joined file in its place and
        // has to keep it elsewhere.
        QVERIFY(QDir().mkpath(taken + QStringLiteral("/inside")));
        for (const bool keptNameTaken : {false, true}) {
            {
                WorkingOutput working;
                QVERIFY(working.Create(taken, error));
                const QString folder = FolderOf(working.path());
                // Filling the folder under the kept name makes Commit leave the file inside its
                // working folder instead.
                if (keptNameTaken)
                    writeFile(QString(folder).replace(QStringLiteral("/.tessaly-"), QStringLiteral("/.tessaly-kept-")) +
                                  QStringLiteral("/other"),
                              "another job's");
                writeFile(working.path(), "joined");
                QVERIFY(!working.Commit(taken, error, kept));
                QCOMPARE(FolderOf(kept) == folder, keptNameTaken);
            }
            QCOMPARE(readFile(kept), QByteArray("joined"));
            // The kept file must survive a stale-work sweep in either case.
            RemoveStaleWork(dir.path());
            QVERIFY(QFileInfo::exists(kept));
        }
    }

    // Only what a Tessaly that no longer runs left behind is removed.
    void staleWork() {
        QTemporaryDir dir;
        // Uses this process's own PID, so the folder belongs to a Tessaly that is still running.
        const QString own = QStringLiteral(".tessaly-%1-abcdef").arg(QCoreApplication::applicationPid());
        const QStringList stays{own, QStringLiteral(".tessaly-kept-abcdef"),
                                QStringLiteral("tessaly-2147483646-abcdef"), QStringLiteral(".tessaly-2147483646-abc")};
        // Only the extra ".tessaly-2147483646-abcdef" is expected to go; each name in stays
        // differs from it in prefix, owner or suffix length.
        for (const QString& name : stays + QStringList{QStringLiteral(".tessaly-2147483646-abcdef")})
            writeFile(dir.filePath(name + QStringLiteral("/0.avi")), "x");
        RemoveStaleWork(dir.path());
        QStringList expected = stays;
        // Sorted so the comparison does not depend on the order in which stays was written.
        expected.sort();
        QCOMPARE(entries(dir.path()), expected);
    }

private:
    static QString FolderOf(const QString& path) { return path.section(QLatin1Char('/'), 0, -2); }
};

TESSALY_TEST_MAIN(TestOutputFile)
#include "tst_output_file.moc"

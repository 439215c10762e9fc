#include "support/TestMain.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

using testing::dataRow;

namespace {
// The folders under src/, bottom up. A folder includes its own headers and those of lower folders
// only; folders of one rank stay apart, so no circle can form. kelto is a program of its own.
const QHash<QString, int> Ranks{{"protocol", 0}, {"platform", 1}, {"base", 2}, {"prefs", 3}, {"tasks", 4},
                                {"profiles", 4}, {"about", 4},    {"job", 5},  {"app", 6}};
const QString Kelto = QStringLiteral("kelto");
// The encoder's line protocol is the one folder that kelto and the program share.
const QString Protocol = QStringLiteral("protocol");

// Why a file in folder `from` may not include a header of folder `to`; empty when it may.
QString includeRefusal(const QString& from, const QString& to) {
    if (from == to)
        return QString();
    if (from == Kelto && to == Protocol)
        return QString();
    if (from == Kelto || to == Kelto)
        return QStringLiteral("kelto and the program include nothing of each other");
    for (const QString& folder : {from, to})
        if (!Ranks.contains(folder))
            return QStringLiteral("the folder %1 has no place in the layers").arg(folder);
    const int fromRank = Ranks[from], toRank = Ranks[to];
    if (toRank < fromRank)
        return QString();
    return QStringLiteral("%1 (rank %2) includes %3 (rank %4) %5")
        .arg(from, QString::number(fromRank), to, QString::number(toRank),
             toRank == fromRank ? QStringLiteral("sideways") : QStringLiteral("upward"));
}
} // namespace

class TestCodeShape : public QObject {
    Q_OBJECT

private slots:
    void includeRule_data() {
        // The checker's own rule, so that the check of the tree below cannot pass for want of refusing.
        testing::columns<QString, QString, QString>({"from", "to", "refusal"});
        dataRow("downward", "app", "job", QString());
        dataRow("upward", "platform", "base", "platform (rank 1) includes base (rank 2) upward");
        dataRow("sideways", "tasks", "profiles", "tasks (rank 4) includes profiles (rank 4) sideways");
        dataRow("into kelto", "job", "kelto", "kelto and the program include nothing of each other");
        dataRow("kelto reads the protocol", "kelto", "protocol", QString());
        dataRow("unknown folder", "media", "base", "the folder media has no place in the layers");
    }
    void includeRule() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTEST(includeRefusal(from, to), "refusal");
    }

    // Every folder of src/ has its place, every `#include "folder/File.h"` keeps to the rule, and no
    // code runs a nested event loop.
    void sourceTreeKeepsTheLayers() {
        const QString src = QStringLiteral(TESSALY_SOURCE_DIR "/src/");
        QStringList faults;
        QDirIterator folders(src, QDir::Dirs | QDir::NoDotAndDotDot);
        while (folders.hasNext()) {
            const QString folder = folders.next().mid(src.size());
            if (folder != Kelto && !Ranks.contains(folder))
                faults << QStringLiteral("src/%1: the folder has no place in the layers").arg(folder);
        }
        static const QRegularExpression nestedLoop(QStringLiteral("\\bprocessEvents\\b|\\bQEventLoop\\b"));
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"/]+)/[^\"]*\""));
        QDirIterator files(src, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        int read = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            const QString relative = path.mid(src.size());
            const QString folder = relative.section(QLatin1Char('/'), 0, 0);
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++read;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // The window never waits in a loop of its own: work goes on from the one event loop.
                if (folder != Kelto && nestedLoop.match(lines[i]).hasMatch())
                    faults << QStringLiteral("src/%1:%2: %3: a nested event loop")
                                  .arg(relative)
                                  .arg(i + 1)
                                  .arg(lines[i].trimmed());
                const QRegularExpressionMatch match = include.match(lines[i]);
                if (!match.hasMatch())
                    continue;
                const QString refusal =
                    includeRefusal(relative.contains(QLatin1Char('/')) ? folder : QString(), match.captured(1));
                if (!refusal.isEmpty())
                    faults << QStringLiteral("src/%1:%2: %3: %4")
                                  .arg(relative)
                                  .arg(i + 1)
                                  .arg(lines[i].trimmed(), refusal);
            }
        }
        QVERIFY2(read > 50, qPrintable(QStringLiteral("only %1 source files under %2").arg(read).arg(src)));
        QVERIFY2(faults.isEmpty(), qPrintable(QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
    }
};

TESSALY_TEST_MAIN(TestCodeShape)
#include "tst_code_shape.moc"

/*
 * Builds the pipe-separated filter strings of the file dialogs, in the form
 * "description|pattern|...". Each extension becomes one pair, and "All Files" always comes last.
 * The open filter leads with one pair covering every supported mask.
 */
#include "app/Filters.h"

namespace {
QString filterPairs(const QStringList& extensions) {
    QString pairs;
    for (const QString& extension : extensions) {
        // mid(1) drops the leading dot, so ".avi" gives "AVI Files (*.avi)|*.avi|". Each extension
        // must begin with a dot.
        pairs += extension.mid(1).toUpper() + QStringLiteral(" Files (*") + extension + QStringLiteral(")|*") +
                 extension + QLatin1Char('|');
    }
    return pairs;
}

// As the last pair, it has no trailing '|'.
const QString allFiles = QStringLiteral("All Files (*.*)|*.*");
} // namespace

QStringList SupportedInputExtensions() {
    return {QStringLiteral(".avi"), QStringLiteral(".mpg"), QStringLiteral(".mpeg"), QStringLiteral(".mp4"),
            QStringLiteral(".wmv"), QStringLiteral(".mov"), QStringLiteral(".vob"),  QStringLiteral(".asf")};
}

QString InputMaskList(const QStringList& extensions) {
    QString masks;
    for (const QString& extension : extensions)
        masks += QLatin1Char('*') + extension + QLatin1Char(';');
    return masks;
}

QString BuildSaveFilter() {
    // The containers of the shipped profiles (.mkv, .webm) follow the classic ones.
    const QStringList extensions = {QStringLiteral(".avi"), QStringLiteral(".mpg"), QStringLiteral(".mp4"),
                                    QStringLiteral(".wmv"), QStringLiteral(".mov"), QStringLiteral(".vob"),
                                    QStringLiteral(".asf"), QStringLiteral(".flv"), QStringLiteral(".mkv"),
                                    QStringLiteral(".webm")};
    return filterPairs(extensions) + allFiles;
}

QString BuildOpenFilter(const QStringList& extensions) {
    const QString masks = InputMaskList(extensions);
    // With an empty list this is "All Support Files()||All Files (*.*)|*.*".
    return QStringLiteral("All Support Files(") + masks + QStringLiteral(")|") + masks + QLatin1Char('|') +
           filterPairs(extensions) + allFiles;
}

/*
 * Builds the encoder's argument lists for the three kinds of run a job makes: a re-encoding
 * conversion per row, a copying conversion checked against a reference clip, and one join. Each
 * builder fills the argument list and the one-line text side by side through the two local
 * helpers, so both name the same options in the same order; only the text quotes paths. The
 * conversions write to IntermediatePath, and the join reads those files back in row order.
 */
#include "job/EncoderCommand.h"

#include "base/Paths.h"

namespace {
QString quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}
} // namespace

// Plain concatenation, so the folder must already end with its separator: "/tmp/w/" and index 2
// give "/tmp/w/2.avi".
QString IntermediatePath(const QString& tempFolder, int index) {
    return tempFolder + QString::number(index) + QStringLiteral(".avi");
}

namespace {
// Appends the option text, split at blanks without its empty pieces, to the arguments, and as it stands
// to the text.
void addOptionText(EncoderCommand& command, const QString& optionText) {
    // Because it splits at blanks, no option value can hold a blank, and double blanks leave no
    // empty argument: "-a  b" gives "-a" and "b".
    command.arguments << optionText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    command.text += optionText;
}

// Appends one option and its value; the text shows the value as `shown` (a path in double quotes).
void addOption(EncoderCommand& command, const QString& name, const QString& value, const QString& shown) {
    command.arguments << name << value;
    command.text += QLatin1Char(' ') + name + QLatin1Char(' ') + shown;
}
} // namespace

EncoderCommand ConversionCommand(const QString& input, const QString& intermediate, const QString& optionText, int row,
                                 int rows) {
    EncoderCommand command;
    const QString rate = QString::number(ConversionFps);
    command.arguments = QStringList{input, QStringLiteral("-o"), intermediate, QStringLiteral("-ofps"), rate};
    command.text = QLatin1Char(' ') + quoted(input) + QStringLiteral(" -o ") + quoted(intermediate) +
                   QStringLiteral(" -ofps ") + rate;
    addOptionText(command, optionText);
    // The place counts from 1: row 0 of 3 gives "1/3", and the last row gives "3/3".
    const QString place = QStringLiteral("%1/%2").arg(row + 1).arg(rows);
    addOption(command, QStringLiteral("-row"), place, place);
    return command;
}

EncoderCommand CopyConversionCommand(const QString& input, const QString& intermediate, const QString& reference,
                                     const QString& optionText) {
    EncoderCommand command;
    command.arguments = QStringList{input, QStringLiteral("-o"), intermediate};
    command.text = QLatin1Char(' ') + quoted(input) + QStringLiteral(" -o ") + quoted(intermediate);
    addOptionText(command, optionText);
    addOption(command, QStringLiteral("-ref"), reference, quoted(reference));
    return command;
}

EncoderCommand JoiningCommand(const QStringList& intermediates, const QString& output, const QString& optionText,
                              const QStringList& titles, const QList<std::optional<double>>& loudness) {
    EncoderCommand command;
    for (const QString& path : intermediates) {
        command.arguments << path;
        command.text += QLatin1Char(' ') + quoted(path);
    }
    command.arguments << QStringLiteral("-o") << output;
    command.text += QStringLiteral(" -o ") + quoted(output) + QLatin1Char(' ');
    addOptionText(command, optionText);
    for (const QString& title : titles)
        addOption(command, QStringLiteral("-chapter"), title, quoted(title));
    for (const std::optional<double>& level : loudness) {
        // Two decimals, so -23.456 is passed as "-23.46"; an unmeasured row still takes its place
        // as "none", which keeps the values in row order.
        const QString value = level ? QString::number(*level, 'f', 2) : QStringLiteral("none");
        addOption(command, QStringLiteral("-measured"), value, value);
    }
    return command;
}

QString ChapterTitle(const QString& input) {
    return NameWithoutExtension(FileNamePart(input));
}

#include "job/EncoderCommand.h"

#include "base/Paths.h"

namespace {
QString quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}
} // namespace

QString IntermediatePath(const QString& tempFolder, int index) {
    return tempFolder + QString::number(index) + QStringLiteral(".avi");
}

namespace {
// Appends the option text, split at blanks without its empty pieces, to the arguments, and as it stands
// to the text.
void addOptionText(EncoderCommand& command, const QString& optionText) {
    command.arguments << optionText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    command.text += optionText;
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
    const QString place = QStringLiteral("%1/%2").arg(row + 1).arg(rows);
    command.arguments << QStringLiteral("-row") << place;
    command.text += QStringLiteral(" -row ") + place;
    return command;
}

EncoderCommand CopyConversionCommand(const QString& input, const QString& intermediate, const QString& reference,
                                     const QString& optionText) {
    EncoderCommand command;
    command.arguments = QStringList{input, QStringLiteral("-o"), intermediate};
    command.text = QLatin1Char(' ') + quoted(input) + QStringLiteral(" -o ") + quoted(intermediate);
    addOptionText(command, optionText);
    command.arguments << QStringLiteral("-ref") << reference;
    command.text += QStringLiteral(" -ref ") + quoted(reference);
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
    for (const QString& title : titles) {
        command.arguments << QStringLiteral("-chapter") << title;
        command.text += QStringLiteral(" -chapter ") + quoted(title);
    }
    for (const std::optional<double>& level : loudness) {
        const QString value = level ? QString::number(*level, 'f', 2) : QStringLiteral("none");
        command.arguments << QStringLiteral("-measured") << value;
        command.text += QStringLiteral(" -measured ") + value;
    }
    return command;
}

QString ChapterTitle(const QString& input) {
    return NameWithoutExtension(FileNamePart(input));
}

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

EncoderCommand ConversionCommand(const QString& input, const QString& intermediate, const QString& sizeText) {
    EncoderCommand command;
    const QString scale = QStringLiteral("scale=") + sizeText;
    command.arguments = QStringList{input,
                                    QStringLiteral("-o"),
                                    intermediate,
                                    QStringLiteral("-oac"),
                                    QStringLiteral("mp3lame"),
                                    QStringLiteral("-ovc"),
                                    QStringLiteral("lavc"),
                                    QStringLiteral("-ofps"),
                                    QString::number(ConversionFps),
                                    QStringLiteral("-vf"),
                                    scale};
    command.text = QLatin1Char(' ') + quoted(input) + QStringLiteral(" -o ") + quoted(intermediate) +
                   QStringLiteral(" -oac mp3lame -ovc lavc -ofps ") + QString::number(ConversionFps) +
                   QStringLiteral(" -vf ") + scale;
    return command;
}

EncoderCommand CopyConversionCommand(const QString& input, const QString& intermediate, const QString& reference) {
    EncoderCommand command;
    command.arguments = QStringList{input,
                                    QStringLiteral("-o"),
                                    intermediate,
                                    QStringLiteral("-ovc"),
                                    QStringLiteral("copy"),
                                    QStringLiteral("-oac"),
                                    QStringLiteral("copy"),
                                    QStringLiteral("-ref"),
                                    reference};
    command.text = QLatin1Char(' ') + quoted(input) + QStringLiteral(" -o ") + quoted(intermediate) +
                   QStringLiteral(" -ovc copy -oac copy -ref ") + quoted(reference);
    return command;
}

EncoderCommand JoiningCommand(const QStringList& intermediates, const QString& output, const QString& optionText,
                              const QStringList& titles) {
    EncoderCommand command;
    for (const QString& path : intermediates) {
        command.arguments << path;
        command.text += QLatin1Char(' ') + quoted(path);
    }
    command.arguments << QStringLiteral("-o") << output;
    command.arguments << optionText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    command.text += QStringLiteral(" -o ") + quoted(output) + QLatin1Char(' ') + optionText;
    for (const QString& title : titles) {
        command.arguments << QStringLiteral("-chapter") << title;
        command.text += QStringLiteral(" -chapter ") + quoted(title);
    }
    return command;
}

QString ChapterTitle(const QString& input) {
    return NameWithoutExtension(FileNamePart(input));
}

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What Tessaly hands to the encoder (kelto.dll, MEncoder option syntax). The arguments go to the
// encoder as a list, so every path stays one argument whatever it holds (blanks, double quotes,
// non-ASCII letters). `text` is the same command as one line, each path in double quotes and the
// whole beginning with a blank, the way diagnostics and tests read it.
struct EncoderCommand {
    QStringList arguments;
    QString text;
};

// The frame rate of every intermediate file.
inline constexpr int ConversionFps = 30;

// Intermediate file of row `index`: temp folder (ending with "/") + index + ".avi".
QString IntermediatePath(const QString& tempFolder, int index);

// Conversion run of one input, row `row` (counted from 0) of `rows`, into its intermediate file at
// ConversionFps, in the form the profile's option text asks for: its pictures straight into the
// output's form where the join can copy them, its sound as it decodes. The row's place tells where a
// junction fades.
EncoderCommand ConversionCommand(const QString& input, const QString& intermediate, const QString& optionText, int row,
                                 int rows);

// Conversion run of one input under a profile that copies the clips' own streams: its pictures copied
// into the intermediate when they are of the form of `reference` (the first row's input), else
// re-encoded to exactly that form, and its sound decoded.
EncoderCommand CopyConversionCommand(const QString& input, const QString& intermediate, const QString& reference,
                                     const QString& optionText);

// Joining run of all intermediates, in order, into `output` with the profile's option text. The option
// text is split at blanks; empty pieces are dropped. `titles`, one per intermediate, name the chapter
// each row begins where the container carries chapters; `loudness`, one per intermediate where the
// profile evens the sound, is each row's integrated loudness as its conversion measured it (none where
// its summary named none).
EncoderCommand JoiningCommand(const QStringList& intermediates, const QString& output, const QString& optionText,
                              const QStringList& titles = {}, const QList<std::optional<double>>& loudness = {});

// The title of a row's chapter: its file name without the extension.
QString ChapterTitle(const QString& input);

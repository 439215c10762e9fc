#pragma once

#include <QString>
#include <QStringList>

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

// Conversion run of one input into its intermediate file, scaled to `sizeText` (for example 640:480).
EncoderCommand ConversionCommand(const QString& input, const QString& intermediate, const QString& sizeText);

// Conversion run of one input under a profile that copies the clips' own streams: its streams copied
// into the intermediate when they are of the form of `reference` (the first row's input), else
// re-encoded to exactly that form.
EncoderCommand CopyConversionCommand(const QString& input, const QString& intermediate, const QString& reference);

// Joining run of all intermediates, in order, into `output` with the profile's option text. The option
// text is split at blanks; empty pieces are dropped. `titles`, one per intermediate, name the chapter
// each row begins where the container carries chapters.
EncoderCommand JoiningCommand(const QStringList& intermediates, const QString& output, const QString& optionText,
                              const QStringList& titles = {});

// The title of a row's chapter: its file name without the extension.
QString ChapterTitle(const QString& input);

#pragma once

#include <QString>
#include <QStringList>

// The input types Tessaly converts, lower case with the dot, in their fixed order.
QStringList SupportedInputExtensions();

// "*" + extension + ";" for each extension, in order (the trailing semicolon included).
QString InputMaskList(const QStringList& extensions);

// The "description|pattern|..." filter of the output file's save dialog.
QString BuildSaveFilter();

// The filter of the add-files dialog: all supported files first, then one pair per extension.
QString BuildOpenFilter(const QStringList& extensions);

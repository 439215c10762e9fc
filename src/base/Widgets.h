#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label of a fixed layout: its text at (x, y), sized to the text, named `name` when one is given,
// with the text as its accessible name.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y);

// Places `dialog` centred over `owner` and keeps it above it.
void CenterOver(QWidget* dialog, QWidget* owner);

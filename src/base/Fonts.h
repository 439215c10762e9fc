#pragma once

#include <QFont>
#include <QStringList>

// The window font of every Tessaly window: "MS Sans Serif" at 8 points.
QFont WindowFont();

// A font of the first available of `families`, `pixelHeight` pixels high.
QFont PixelFont(const QStringList& families, int pixelHeight, QFont::Weight weight = QFont::Normal);

// The families to ask for in place of `family`: the family itself, then the free family that
// Tessaly's set-up and package install for it (Liberation Sans, of Arial's widths), so that the fixed
// layouts keep their look where the Windows fonts are missing.
QStringList FamiliesFor(const QString& family);

// Makes every font of the program follow FamiliesFor, message boxes and dialogs of Qt included
// (they take the application font, which becomes the window font). Called once at start-up; without
// it a system whose default font is a typewriter font shows that.
void UseWindowFonts();

#pragma once

#include <QFont>
#include <QStringList>

// The window font of every Tessaly window: "MS Sans Serif" at 8 points, with look-alike fallbacks
// where that font is missing.
QFont WindowFont();

// A font of the first available of `families`, `pixelHeight` pixels high.
QFont PixelFont(const QStringList& families, int pixelHeight, QFont::Weight weight = QFont::Normal);

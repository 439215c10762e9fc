#include "base/Fonts.h"

QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPointSize(8);
    return font;
}

QFont PixelFont(const QStringList& families, int pixelHeight, QFont::Weight weight) {
    QFont font;
    font.setFamilies(families + QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(pixelHeight);
    font.setWeight(weight);
    return font;
}

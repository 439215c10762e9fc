#include "base/Fonts.h"

#include <QApplication>

namespace {
struct StandIn {
    const char* family;
    const char* freeFace;
};

// Liberation Sans has the widths of Arial, which "Microsoft Sans Serif" (the outline form of
// "MS Sans Serif") shares. Arial Black and the Verdana-like "MS Reference Sans Serif" have no free
// twin: Liberation Sans (bold for Arial Black) keeps their labels inside the places drawn for them,
// where DejaVu Sans, the nearest to Verdana, runs the welcome subtitle into the picture.
constexpr StandIn StandIns[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Arial Black", "Liberation Sans"},
    {"MS Reference Sans Serif", "Liberation Sans"},
    {"Verdana", "Liberation Sans"},
};

// Asked for last: a sans-serif face that the set-up installs, never the system's default face,
// which is a typewriter face where only the Liberation fonts are installed.
const QString LastResort = QStringLiteral("Liberation Sans");

QStringList expanded(const QStringList& families) {
    QStringList all;
    for (const QString& family : families)
        for (const QString& name : FamiliesFor(family))
            if (!all.contains(name))
                all << name;
    if (!all.contains(LastResort))
        all << LastResort;
    return all;
}
} // namespace

QStringList FamiliesFor(const QString& family) {
    QStringList families{family};
    for (const StandIn& standIn : StandIns)
        if (family.compare(QLatin1String(standIn.family), Qt::CaseInsensitive) == 0)
            families << QString::fromLatin1(standIn.freeFace);
    return families;
}

QFont WindowFont() {
    QFont font;
    font.setFamilies(expanded({QStringLiteral("MS Sans Serif")}));
    font.setPointSize(8);
    return font;
}

QFont PixelFont(const QStringList& families, int pixelHeight, QFont::Weight weight) {
    QFont font;
    font.setFamilies(expanded(families));
    font.setPixelSize(pixelHeight);
    font.setWeight(weight);
    return font;
}

void UseWindowFonts() {
    for (const StandIn& standIn : StandIns)
        QFont::insertSubstitution(QString::fromLatin1(standIn.family), QString::fromLatin1(standIn.freeFace));
    QApplication::setFont(WindowFont());
}

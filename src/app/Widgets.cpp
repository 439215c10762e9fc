/*
 * Creates a QLabel at a fixed position, sized to its text, which also becomes its accessible name.
 */
#include "app/Widgets.h"

#include <QLabel>

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text);
    label->move(x, y);
    label->adjustSize();
    return label;
}

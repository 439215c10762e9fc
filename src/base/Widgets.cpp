#include "base/Widgets.h"

#include <QLabel>
#include <QWindow>

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text);
    label->move(x, y);
    label->adjustSize();
    return label;
}

void CenterOver(QWidget* dialog, QWidget* owner) {
    dialog->winId();
    owner->winId();
    if (dialog->windowHandle() && owner->windowHandle())
        dialog->windowHandle()->setTransientParent(owner->windowHandle());
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    dialog->move(frame.topLeft());
}

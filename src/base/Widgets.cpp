#include "base/Widgets.h"

#include "base/Fonts.h"

#include <QLabel>
#include <QShowEvent>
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

// A window of its own, not a child of the main window: a disabled window disables its children.
TDialogForm::TDialogForm(QWidget* mainWindow, const QString& caption, int clientWidth, int clientHeight)
    : QDialog(nullptr), m_main(mainWindow) {
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    setFixedSize(clientWidth, clientHeight);
}

void TDialogForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored by the desktop is no new opening.
    if (event->spontaneous())
        return;
    winId();
    m_main->winId();
    if (windowHandle() && m_main->windowHandle())
        windowHandle()->setTransientParent(m_main->windowHandle());
    QRect frame = frameGeometry();
    frame.moveCenter(m_main->frameGeometry().center());
    move(frame.topLeft());
    m_main->setEnabled(false);
    FormShow();
}

void TDialogForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Every way out ends in hiding, so this is the one place that gives the main window back; a hide
    // by the desktop (minimising) does not end the dialog.
    if (!event->spontaneous())
        m_main->setEnabled(true);
}

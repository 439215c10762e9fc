#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// A label of a fixed layout: its text at (x, y), sized to the text, named `name` when one is given,
// with the text as its accessible name.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y);

// A dialog of the program, created once for the life of the process. Opening shows it centred over
// the main window and disables the main window, so it behaves as modal although nothing waits for
// it; hiding it by any means (a button, the close box, Escape) enables the main window again.
// Closing hides it and never destroys it, so its controls keep their values.
class TDialogForm : public QDialog {
    Q_OBJECT

public:
    TDialogForm(QWidget* mainWindow, const QString& caption, int clientWidth, int clientHeight);

protected:
    // Each opening, once the main window is disabled.
    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_main;
};

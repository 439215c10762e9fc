#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TMainForm;
class TAboutForm;
class TopSettingForm;
class TSettingForm;

class QWidget;

// The windows of one run of the program: the main window first, then each dialog exactly once.
// The dialogs are windows of their own, not children of the main window, because an open dialog
// disables the main window and a disabled window disables its children. They end before it.
struct TForms {
    TForms();
    TForms(TForms&&) noexcept;
    ~TForms();

    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TAboutForm> AboutForm;
    std::unique_ptr<TopSettingForm> opSettingForm;
    std::unique_ptr<TSettingForm> SettingForm;
};

TForms CreateForms(const QString& executablePath, const QStringList& arguments);

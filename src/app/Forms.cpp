#include "app/Forms.h"

#include "about/About.h"
#include "app/Main.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"

#include <QWindow>

TForms::TForms() = default;
TForms::TForms(TForms&&) noexcept = default;
TForms::~TForms() = default;

TForms CreateForms(const QString& executablePath, const QStringList& arguments) {
    TForms forms;
    // The main window's creation uses no dialog, so it comes first.
    forms.MainForm = std::make_unique<TMainForm>(executablePath, arguments);
    forms.AboutForm = std::make_unique<TAboutForm>(forms.MainForm.get());
    forms.opSettingForm = std::make_unique<TopSettingForm>(forms.MainForm.get());
    forms.SettingForm = std::make_unique<TSettingForm>(forms.MainForm.get());
    forms.MainForm->AttachDialogs(forms.AboutForm.get(), forms.opSettingForm.get(), forms.SettingForm.get());
    return forms;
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

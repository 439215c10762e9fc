#include "app/Forms.h"

#include "about/About.h"
#include "app/Main.h"
#include "platform/Application.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"

#include <QLineEdit>

TForms::TForms() = default;
TForms::TForms(TForms&&) noexcept = default;
TForms::~TForms() = default;

TForms CreateForms(const QString& executablePath, const QStringList& arguments) {
    TForms forms;
    // The main window's creation uses no dialog, so it comes first.
    forms.MainForm = std::make_unique<TMainForm>(executablePath, arguments);
    TMainForm* main = forms.MainForm.get();
    forms.AboutForm = std::make_unique<TAboutForm>(main, main->VersionText);
    forms.opSettingForm = std::make_unique<TopSettingForm>(main);
    QLineEdit* output = main->OutputFileEdit();
    forms.SettingForm = std::make_unique<TSettingForm>(
        main, main->ProgramFolder, [output] { return output->text(); }, main->SaveDialog1);
    QObject::connect(forms.SettingForm.get(), &TSettingForm::outputFileAccepted, output, &QLineEdit::setText);
    main->AttachDialogs(forms.AboutForm.get(), forms.opSettingForm.get(), forms.SettingForm.get());
    // Told to end from outside, the window ends its job and closes as a completion action does.
    if (auto* app = qobject_cast<platform::TApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &platform::TApplication::terminationRequested, main, &TMainForm::CloseWithDialogs);
    return forms;
}

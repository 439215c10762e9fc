/*
 * Builds the Settings dialog's controls at fixed pixel positions and fills them from section Main
 * of the preferences file when it is made. The Keys table drives ReadSettings, WriteSettings and
 * loading the defaults: each row ties a key name to one GeneralSettings member and its fallbacks.
 * Each show disables the main window, copies the main window's output file into the dialog and
 * takes a snapshot of all values, which Cancel puts back. OK hands the output file to the main
 * window and then writes every key to Main. Any hide that is not spontaneous re-enables the main
 * window.
 */
#include "prefs/Settings.h"

#include "base/Fonts.h"
#include "base/Paths.h"
#include "base/Pictures.h"
#include "base/Widgets.h"
#include "platform/Errors.h"
#include "platform/Services.h"
#include "prefs/FolderChooser.h"
#include "prefs/IniFile.h"
#include "prefs/Preferences.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>

#include <array>
#include <variant>

namespace {
// The geometries below are absolute positions inside this fixed client size, so changing it means
// moving the controls too.
constexpr int SettingsClientWidth = 391;
constexpr int SettingsClientHeight = 380;

enum class TextDefault { Empty, ProgramTempFolder };

// One key of the general settings with its defaults in section Main and section Default. Reading,
// writing and loading the defaults all walk this table, in its order.
struct SettingKey {
    QString key;
    // The alternative held decides the calls: a text member goes through ReadString and
    // WriteString, a flag member through ReadBool and WriteBool.
    std::variant<QString GeneralSettings::*, bool GeneralSettings::*> member;
    // Only text members use this; for flag rows it is ignored.
    TextDefault textDefault; // text keys, both sections
    // Fallback for a flag read from Main when the key is absent.
    bool mainFlag;           // flag keys in Main
    // Rows with false are skipped when reading any section other than Main, so Load Default leaves
    // Temp Dir as the controls show it.
    bool inDefaultSection;
    // Fallback for a flag read from the Default section.
    bool defaultFlag; // flag keys in Default
};

// Built on first use: the key names of Preferences.h are themselves initialised at start-up.
const std::array<SettingKey, 8>& Keys() {
    // Example: with a file that has none of Ask, Overwrite or Rename, Ask reads true and the other
    // two false in both sections, so rdbAsk ends up selected; Auto Open Dir falls back to true in
    // Main but false in Default.
    static const std::array<SettingKey, 8> keys = {{
        {prefs::OutputFileKey, &GeneralSettings::outputFile, TextDefault::Empty, false, true, false},
        {QStringLiteral("Temp Dir"), &GeneralSettings::tempDir, TextDefault::ProgramTempFolder, false, false, false},
        {QStringLiteral("Auto Open Dir"), &GeneralSettings::openDir, TextDefault::Empty, true, true, false},
        {QStringLiteral("Auto Exit"), &GeneralSettings::exit, TextDefault::Empty, false, true, false},
        {QStringLiteral("Auto Turn Off"), &GeneralSettings::turnOff, TextDefault::Empty, false, true, false},
        {QStringLiteral("Ask"), &GeneralSettings::ask, TextDefault::Empty, true, true, true},
        {QStringLiteral("Overwrite"), &GeneralSettings::overwrite, TextDefault::Empty, false, true, false},
        {QStringLiteral("Rename"), &GeneralSettings::rename, TextDefault::Empty, false, true, false},
    }};
    return keys;
}

// Reads the keys of `section` into `values`; keys the section does not have keep their value.
void ReadSettings(const TIniFile& ini, const QString& section, const QString& programFolder, GeneralSettings& values) {
    // The match is an exact string compare, unlike the INI lookups. Any section that is not
    // exactly "Main" skips rows outside Default and uses defaultFlag.
    const bool main = section == prefs::MainSection;
    for (const SettingKey& k : Keys()) {
        if (!main && !k.inDefaultSection)
            continue;
        // get_if gives null for a flag row, which then takes the else branch.
        if (const auto* text = std::get_if<QString GeneralSettings::*>(&k.member)) {
            // Worked out on each read, so the fallback follows whether the program folder can be
            // written right now: the program folder plus "temp/", or the XDG cache path.
            const QString fallback =
                k.textDefault == TextDefault::ProgramTempFolder ? prefs::DefaultTempFolder(programFolder) : QString();
            values.*(*text) = ini.ReadString(section, k.key, fallback);
        } else {
            const auto flag = std::get<bool GeneralSettings::*>(k.member);
            values.*flag = ini.ReadBool(section, k.key, main ? k.mainFlag : k.defaultFlag);
        }
    }
}

// Writes all rows to Main only, one write per key and in table order. Since each write replaces
// the file, a throw leaves the keys written before it in place.
void WriteSettings(TIniFile& ini, const GeneralSettings& values) {
    for (const SettingKey& k : Keys()) {
        if (const auto* text = std::get_if<QString GeneralSettings::*>(&k.member))
            ini.WriteString(prefs::MainSection, k.key, values.*(*text));
        else
            ini.WriteBool(prefs::MainSection, k.key, values.*std::get<bool GeneralSettings::*>(k.member));
    }
}

// Returns the same pointer with its own type, so the helpers below can create, name and go on
// configuring a widget in one expression.
template <typename W> W* named(W* widget, const char* name, const QString& accessibleName) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessibleName);
    return widget;
}
} // namespace

TSettingForm::TSettingForm(QWidget* mainWindow, const QString& programFolder, QLineEdit* mainOutputFile,
                           const platform::SaveFileRequest& saveRequest)
    : QDialog(nullptr), m_main(mainWindow), m_programFolder(programFolder), m_mainOutputFile(mainOutputFile),
      m_saveRequest(saveRequest) {
    setObjectName(QStringLiteral("SettingForm"));
    FormCreate();
}

void TSettingForm::FormCreate() {
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(WindowFont());
    setFixedSize(SettingsClientWidth, SettingsClientHeight);

    // A 5-pixel strip across the top of the dialog.
    panMain = named(new QWidget(this), "panMain", QString());
    panMain->setGeometry(0, 0, SettingsClientWidth, 5);

    // Puts the label 4 pixels left of its buddy, centred on it vertically. Example: an edit at y
    // 16 with height 21 and a label 15 high gives the label y 19.
    const auto labelLeftOf = [this](QWidget* buddy, const char* name, const QString& text) {
        auto* label = named(new QLabel(text, this), name, text);
        label->adjustSize();
        label->move(buddy->x() - 4 - label->width(), buddy->y() + (buddy->height() - label->height()) / 2);
        label->setBuddy(buddy);
        return label;
    };
    // The buttons take no focus, so the tab order below never stops on them.
    const auto speedButton = [this](const char* name, const QString& hint, const QString& picture, int x, int y) {
        auto* button = named(new QToolButton(this), name, hint);
        button->setGeometry(x, y, 23, 22);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(ButtonIcon(picture, QSize(16, 16)));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(hint);
        return button;
    };

    edtOutputFile = named(new QLineEdit(this), "edtOutputFile", QStringLiteral("Default Output File:"));
    edtOutputFile->setGeometry(112, 16, 225, 21);
    labOutputFile = labelLeftOf(edtOutputFile, "labOutputFile", QStringLiteral("Default Output File:"));
    SpeedButton1 = speedButton("SpeedButton1", QStringLiteral("Choose the output file"),
                               QStringLiteral("sb_diskette.svg"), 344, 16);
    edtTempDir = named(new QLineEdit(this), "edtTempDir", QStringLiteral("Temp Folder:"));
    edtTempDir->setGeometry(112, 48, 225, 21);
    labTempDir = labelLeftOf(edtTempDir, "labTempDir", QStringLiteral("Temp Folder:"));
    SpeedButton2 =
        speedButton("SpeedButton2", QStringLiteral("Choose the temp folder"), QStringLiteral("sb_folder.svg"), 344, 48);

    Bevel2 = named(new QFrame(this), "Bevel2", QString());
    Bevel2->setFrameShape(QFrame::HLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    Bevel2->setGeometry(8, 72, 369, 2);

    const auto checkBox = [this](const char* name, const QString& text, int y) {
        // The accessible name is trimmed because some captions, such as chkOpenDir's, end with a
        // blank.
        auto* box = named(new QCheckBox(text, this), name, text.trimmed());
        box->move(24, y);
        box->adjustSize();
        return box;
    };
    chkOpenDir = checkBox("chkOpenDir", QStringLiteral("Open the output directory when the task is completed. "), 104);
    chkExit = checkBox("chkExit", QStringLiteral("Exit the program when the task is completed."), 136);
    chkTurnoff = checkBox("chkTurnoff", QStringLiteral("Turn off the computer when the task is completed."), 168);

    gpbOverWrite = named(new QGroupBox(QStringLiteral("Output File Overwrite"), this), "gpbOverWrite",
                         QStringLiteral("Output File Overwrite"));
    gpbOverWrite->setGeometry(16, 204, 353, 105);
    const auto radio = [this](const char* name, const QString& text, int y) {
        // Parented to the group box, so y is relative to the box and the three buttons are
        // exclusive within it.
        auto* button = named(new QRadioButton(text, gpbOverWrite), name, text);
        button->move(24, y);
        button->adjustSize();
        return button;
    };
    rdbAsk = radio("rdbAsk", QStringLiteral("Ask me."), 24);
    rdbOverWrite = radio("rdbOverWrite", QStringLiteral("Overwrite"), 50);
    rdbRename = radio("rdbRename", QStringLiteral("Not overwrite (Rename to <Filename> + Index"), 75);
    // Only the state before ReadPreferences runs; SetValues replaces it.
    rdbAsk->setChecked(true);

    const auto button = [this](const char* name, const QString& text, int x, int width) {
        // The accessible name drops the mnemonic marker: "&Load Default" becomes "Load Default".
        auto* b = named(new QPushButton(text, this), name, QString(text).remove(QLatin1Char('&')));
        b->setGeometry(x, 331, width, 25);
        // Neither Enter nor Escape presses a button of this dialog.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    btnDefault = button("btnDefault", QStringLiteral("&Load Default"), 16, 89);
    btnOK = button("btnOK", QStringLiteral("&OK"), 208, 75);
    btnCancel = button("btnCancel", QStringLiteral("&Cancel"), 296, 75);

    const QList<QWidget*> order = {btnOK,      btnCancel,    btnDefault, edtOutputFile, chkOpenDir, chkExit,
                                   chkTurnoff, rdbOverWrite, rdbRename,  rdbAsk,        edtTempDir};
    // Each step chains one widget after the one before it, so tabbing runs OK, Cancel, Load
    // Default, the output file edit, the checkboxes, the radio buttons and finally the temp folder
    // edit.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(btnOK, &QPushButton::clicked, this, &TSettingForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TSettingForm::btnCancelClick);
    connect(btnDefault, &QPushButton::clicked, this, &TSettingForm::btnDefaultClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TSettingForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TSettingForm::SpeedButton2Click);

    // The controls hold the Main values from construction on, so Values gives the settings even
    // before the dialog is first shown.
    ReadPreferences();
}

// Computed again on every call. In per-user mode this also creates the XDG settings folder when it
// is missing.
QString TSettingForm::PreferencesFile() const {
    return prefs::PreferencesPath(m_programFolder);
}

GeneralSettings TSettingForm::Values() const {
    // Brace initialisation fills GeneralSettings members in their declared order, so this list has
    // to follow that order.
    return {edtOutputFile->text(),   edtTempDir->text(),  chkOpenDir->isChecked(),   chkExit->isChecked(),
            chkTurnoff->isChecked(), rdbAsk->isChecked(), rdbOverWrite->isChecked(), rdbRename->isChecked()};
}

void TSettingForm::SetValues(const GeneralSettings& values) {
    edtOutputFile->setText(values.outputFile);
    edtTempDir->setText(values.tempDir);
    chkOpenDir->setChecked(values.openDir);
    chkExit->setChecked(values.exit);
    chkTurnoff->setChecked(values.turnOff);
    // One after the other: selecting a button clears the other two, clearing one changes nothing
    // else, so all three may end up cleared.
    const std::pair<QRadioButton*, bool> policy[] = {
        {rdbAsk, values.ask}, {rdbOverWrite, values.overwrite}, {rdbRename, values.rename}};
    // Auto-exclusive radio buttons ignore attempts to uncheck the checked one, so exclusivity is
    // switched off while setting them.
    for (const auto& [radio, on] : policy)
        radio->setAutoExclusive(false);
    // When several flags are true, the last one in the list wins. Example: overwrite and rename
    // both true leaves only rdbRename selected.
    for (const auto& [radio, on] : policy) {
        if (on)
            for (const auto& [other, unused] : policy)
                other->setChecked(false);
        radio->setChecked(on);
    }
    // Turned back on so the user's clicks stay exclusive.
    for (const auto& [radio, on] : policy)
        radio->setAutoExclusive(true);
}

void TSettingForm::ReadPreferences() {
    GeneralSettings values;
    // The temporary TIniFile only reads the file, so a missing file just yields every fallback.
    ReadSettings(TIniFile(PreferencesFile()), prefs::MainSection, m_programFolder, values);
    SetValues(values);
}

void TSettingForm::WritePreferences() {
    TIniFile ini(PreferencesFile());
    WriteSettings(ini, Values());
}

void TSettingForm::LoadDefaults() {
    // Starts from what the controls show, so rows skipped for Default keep their current values.
    GeneralSettings values = Values();
    ReadSettings(TIniFile(PreferencesFile()), prefs::DefaultSection, m_programFolder, values);
    SetValues(values);
}

void TSettingForm::btnOKClick() {
    // Set before writing, so the main window has the new output file even when the write fails.
    m_mainOutputFile->setText(edtOutputFile->text());
    try {
        WritePreferences();
    } catch (const std::exception& error) {
        // The dialog stays open, so the user can try again or cancel.
        platform::ShowError(error);
        return;
    }
    // The hide runs hideEvent, which re-enables the main window.
    hide();
}

void TSettingForm::btnCancelClick() {
    hide();
    // Puts back the values saved when the dialog was shown, including the output file taken from
    // the main window.
    SetValues(m_snapshot);
}

void TSettingForm::btnDefaultClick() {
    // Only Yes loads. The defaults reach the controls only; the file changes when OK writes it.
    if (platform::MessageBox(this, QStringLiteral("Are you sure to load the default preferences?"),
                             QStringLiteral("Load Default"), platform::MsgIcon::Question,
                             platform::Yes | platform::No) == platform::Yes)
        LoadDefaults();
}

void TSettingForm::SpeedButton1Click() {
    const QString path = platform::services().saveFileName(this, m_saveRequest);
    // An empty path means the save dialog was cancelled, so the edit keeps its text.
    if (!path.isEmpty())
        edtOutputFile->setText(path);
}

void TSettingForm::SpeedButton2Click() {
    QString folder;
    // The chosen folder gets a trailing separator, the same form as the default temp folder.
    if (SelectFolder(this, QStringLiteral("Select the output directory."), folder))
        edtTempDir->setText(WithTrailingBackslash(folder));
}

void TSettingForm::FormShow() {
    // Keeps the main window from taking input while the dialog is shown.
    m_main->setEnabled(false);
    // The main window's output file always replaces the one read from Main.
    edtOutputFile->setText(m_mainOutputFile->text());
    // Taken after the output file is copied in, so Cancel restores that text as well.
    m_snapshot = Values();
    btnOK->setFocus();
}

void TSettingForm::FormClose() {
    m_main->setEnabled(true);
}

void TSettingForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore from minimised.
    // Only a programmatic show centres the dialog and takes a new snapshot.
    if (!event->spontaneous()) {
        CenterOver(this, m_main);
        FormShow();
    }
}

void TSettingForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Same rule as in showEvent: only a programmatic hide re-enables the main window.
    if (!event->spontaneous())
        FormClose();
}

void TSettingForm::reject() {
    // Escape and the title bar close button end here. The dialog only hides; hideEvent does the
    // rest.
    hide();
}

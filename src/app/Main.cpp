#include "app/Main.h"

#include "about/About.h"
#include "app/Associations.h"
#include "app/Filters.h"
#include "base/Paths.h"
#include "base/ProgramInfo.h"
#include "job/Job.h"
#include "platform/Errors.h"
#include "platform/JobDesktop.h"
#include "prefs/IniFile.h"
#include "prefs/Preferences.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "tasks/TaskList.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

namespace {
constexpr int ClientWidth = 790;
constexpr int ClientHeight = 508;
// The outer size with the window's frame and caption, which the window is centred by.
constexpr int OuterWidth = 798;
constexpr int OuterHeight = 542;
} // namespace

TMainForm::TMainForm(const QString& executablePath, const QStringList& arguments, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainForm"));
    FormCreate(executablePath, arguments);
}

TMainForm::~TMainForm() = default;

void TMainForm::AttachDialogs(TAboutForm* about, TopSettingForm* outputSettings, TSettingForm* settings) {
    AboutForm = about;
    opSettingForm = outputSettings;
    SettingForm = settings;
}

void TMainForm::FormCreate(const QString& executablePath, const QStringList& arguments) {
    BuildControls();
    resize(ClientWidth, ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect outer(0, 0, OuterWidth, OuterHeight);
        outer.moveCenter(screen->availableGeometry().center());
        move(outer.topLeft());
    }

    // 1. The program folder: the executable's folder with one trailing separator.
    ProgramFolder = WithTrailingBackslash(FolderPart(QFileInfo(executablePath).absoluteFilePath()));
    // 2. Replaced by the stored output file when the window is first shown.
    edtOutputFile->setText(ProgramFolder);
    // 3.
    EncoderPath = ProgramFolder + QString::fromLatin1(EncoderFileName);
    // 4. The header colour is set with the list, the welcome panel's width where it is built.
    // 5.
    VersionText = prefs::ReadVersionText(ProgramFolder);
    // 6.
    HelpFile = ProgramFolder + QString::fromLatin1(HelpFileName);
    // 7.
    const QString product = QString::fromLatin1(ProductName);
    QCoreApplication::setApplicationName(product);
    setWindowTitle(product + QStringLiteral(" V") + VersionText);
    labProgramName->setText(product);
    labProgramNameShadow->setText(product);
    labProgramName->adjustSize();
    labProgramNameShadow->adjustSize();
    // 8.
    SaveDialog1.filter = BuildSaveFilter();
    SaveDialog1.defaultSuffix = QStringLiteral("avi");
    // 9.
    SupportedExtensions = SupportedInputExtensions();
    InputMaskList = ::InputMaskList(SupportedExtensions);
    OpenDialog1.filter = BuildOpenFilter(SupportedExtensions);
    OpenDialog1.filterIndex = 0;
    // 10. No entry is selected until the stored position is restored on first show.
    {
        const QSignalBlocker quiet(cmbProfile);
        for (const QString& name : ListFolderFiles(ProfilesFolder(), QString::fromLatin1(ProfileExtension)))
            cmbProfile->addItem(NameWithoutExtension(name));
        cmbProfile->setCurrentIndex(-1);
    }
    // 11.
    AddStartupPaths(arguments);
    // 12.
    setAcceptDrops(true);
    // 13. The output and progress panels' widths, and the progress panel hidden, where they are built.
    // 14.
    const int widths[] = {350, 90, 80, 150};
    for (int column = 0; column < 4; ++column)
        ltvTask->setColumnWidth(column, widths[column]);
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    ReadWindowPreferences();
}

void TMainForm::FormClose() {
    try {
        WriteWindowPreferences();
    } catch (const std::exception& error) {
        // The window closes all the same; the user learns the settings were not kept.
        platform::ShowError(error);
    }
}

void TMainForm::ReadWindowPreferences() {
    const TIniFile ini(prefs::PreferencesPath(ProgramFolder));
    if (cmbProfile->count() > 0) {
        const int position = ini.ReadInteger(prefs::MainSection, prefs::ProfileKey, 0);
        {
            // The remembered profile loads exactly once, whether or not the selection moves.
            const QSignalBlocker quiet(cmbProfile);
            cmbProfile->setCurrentIndex(position >= 0 && position < cmbProfile->count() ? position : -1);
        }
        cmbProfileChange();
    }
    edtOutputFile->setText(ini.ReadString(prefs::MainSection, prefs::OutputFileKey, QString()));
}

void TMainForm::WriteWindowPreferences() {
    TIniFile ini(prefs::PreferencesPath(ProgramFolder));
    ini.WriteInteger(prefs::MainSection, prefs::ProfileKey, cmbProfile->currentIndex());
    ini.WriteString(prefs::MainSection, prefs::OutputFileKey, edtOutputFile->text());
}

QList<QToolButton*> TMainForm::RowButtons() const {
    return {tbtnUp, tbtnDown, tbtnRemove, tbtnClear, tbtnStart};
}

QList<QToolButton*> TMainForm::ListButtons() const {
    return QList<QToolButton*>{tbtnAddFile, tbtnAddDir} + RowButtons();
}

void TMainForm::SetBusyControls() {
    ShowJobRunning(true);
}

void TMainForm::SetIdleControls() {
    ShowJobRunning(false);
}

void TMainForm::ShowJobRunning(bool running) {
    // While a job runs, the list, its buttons and the general settings take nothing; only Stop works.
    const QList<QToolButton*> buttons = ListButtons();
    QList<QWidget*> locked(buttons.begin(), buttons.end());
    locked << tbtnSetting << ltvTask;
    for (QWidget* w : locked)
        w->setEnabled(!running);
    tbtnStop->setEnabled(running);
}

void TMainForm::EnableListButtonsIfRows() {
    if (ltvTask->topLevelItemCount() > 0)
        for (QToolButton* b : RowButtons())
            b->setEnabled(true);
}

void TMainForm::DisableListButtonsIfEmpty() {
    if (ltvTask->topLevelItemCount() == 0)
        for (QToolButton* b : RowButtons())
            b->setEnabled(false);
}

void TMainForm::bbtnBrowserClick() {
    const QString path = platform::services().saveFileName(this, SaveDialog1);
    if (!path.isEmpty())
        edtOutputFile->setText(path);
}

void TMainForm::bbtnOpenClick() {
    const QString text = edtOutputFile->text();
    if (QFileInfo(text).isFile()) {
        platform::ShellOpen(this, text);
        return;
    }
    const QString folder = FolderPart(text);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        platform::ShellOpen(this, folder);
}

void TMainForm::tbtnHelpClick() {
    // The desktop shows nothing when no program reads the help file's type, or when nothing hands the
    // file to that program; the user learns what to install instead of waiting for a window that
    // never comes.
    QString missing;
    if (!HelpViewerInstalled())
        missing = QStringLiteral("No program on this computer can open the help file ") + HelpFile +
                  QStringLiteral(".\n\nInstall a viewer for CHM files, for example the Debian package \"xchm\" "
                                 "(sudo apt-get install xchm), then click Help again.");
    else if (!DesktopLauncherInstalled())
        missing = QStringLiteral("The help file ") + HelpFile +
                  QStringLiteral(" cannot be opened: the program \"xdg-open\", which hands files to their viewer, "
                                 "is missing.\n\nInstall the Debian package \"xdg-utils\" (sudo apt-get install "
                                 "xdg-utils), then click Help again.");
    if (!missing.isEmpty()) {
        platform::MessageBox(this, missing, QString::fromLatin1(ProductName), platform::MsgIcon::Information,
                             platform::Ok);
        return;
    }
    platform::ShellOpen(this, HelpFile);
}

void TMainForm::Image1Click() {
    platform::ShellOpen(this, QString::fromLatin1(MakerWebSite));
}

void TMainForm::tbtnAboutClick() {
    if (AboutForm)
        AboutForm->show();
}

void TMainForm::tbtnSettingClick() {
    if (SettingForm)
        SettingForm->show();
}

QWidget* TMainForm::OpenDialog() const {
    for (QWidget* dialog : std::initializer_list<QWidget*>{AboutForm, opSettingForm, SettingForm})
        if (dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A close request while a dialog is open would throw away what the user is editing there: the
    // program stays, and the dialog comes forward to be finished first.
    if (QWidget* dialog = OpenDialog()) {
        event->ignore();
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    // Closing the window during a job ends the job at once: nothing runs on without its window, the
    // pictures of the rows neither.
    m_tasks->StopPictures();
    DropPendingStart();
    if (m_job) {
        m_job->Close();
        ReleaseJob();
        SetIdleControls();
    }
    FormClose();
    QWidget::closeEvent(event);
}

void TMainForm::CloseWithDialogs() {
    for (QWidget* dialog = OpenDialog(); dialog; dialog = OpenDialog())
        dialog->hide();
    close();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        // A click is the left button let go over the logo; other buttons open nothing.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Image1->rect().contains(mouse->position().toPoint()))
            Image1Click();
        return true;
    }
    if (watched == ltvTask) {
        if (event->type() == QEvent::Resize)
            ltvTaskResize();
        else if (event->type() == QEvent::KeyPress)
            ltvTaskKeyDown(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

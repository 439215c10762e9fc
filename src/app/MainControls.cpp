/*
 * Builds every control in one pass, in a fixed order. BuildControls makes the toolbar, the task
 * list and the bottom panel, and stacks them in a vertical layout in which only the list's row
 * stretches. It builds the welcome panel last. That panel sits outside any layout, at a fixed
 * place over the list, and is raised above it. BuildTaskList hands the busy state and
 * SupportedExtensions to TTaskList, then takes the tree widget from it. The toolbar, the menu and
 * the bottom panel's buttons are wired to the handlers that live in the window's other parts.
 */
#include "app/Main.h"

#include "base/Fonts.h"
#include "base/Pictures.h"
#include "base/ProgramInfo.h"
#include "base/Widgets.h"
#include "tasks/TaskList.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The main window's controls, made once when it is created: the toolbar, the task list with its
// margins and menu, the welcome panel over the list, and the bottom panel with the output panel, the
// progress panel and the logo. Each control carries its name as its object name.

namespace {
// The toolbar and the bottom panel have fixed heights, so all height change goes to the list's
// row.
constexpr int ToolbarHeight = 75;
constexpr int BottomHeight = 77;
// The width of the empty strips on each side of the list. It also sets the welcome panel's x
// offset: 10 + 1 = 11.
constexpr int MarginWidth = 10;
constexpr int WelcomeWidth = 768;
constexpr int WelcomeHeight = 354;
// The bottom panel's right-most controls end within this width: the Setting and Open buttons at
// 529 + 75 = 604, and the progress labels at 548 + 50 = 598.
constexpr int OutputPanelWidth = 607;
// The 137×63 logo is centred in this width: (178 − 137) / 2 = 20 across, and (77 − 63) / 2 = 7
// down.
constexpr int LogoWidth = 178;

// QLabel draws its text in the WindowText role, so changing that role alone recolours the text.
void colour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// Used for widgets and for QActions alike. An empty accessibleName leaves the widget's accessible
// name as it was.
template <typename W> W* named(W* widget, const char* name, const QString& accessibleName = QString()) {
    widget->setObjectName(QString::fromLatin1(name));
    // QAction is not a QWidget and has no setAccessibleName, so `if constexpr` drops this branch
    // when W is QAction; otherwise the call would not compile.
    if constexpr (std::is_base_of_v<QWidget, W>) {
        if (!accessibleName.isEmpty())
            widget->setAccessibleName(accessibleName);
    }
    return widget;
}
} // namespace

void TMainForm::BuildControls() {
    // Set before any child exists, so the children inherit the window font unless they set their
    // own.
    setFont(WindowFont());
    BuildToolbar();
    BuildTaskList();
    BuildBottomPanel();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(panMain, 1);
    layout->addWidget(panBottom);
    // Built after the layout and not added to it, so the layout never moves it; it stays at its
    // fixed geometry inside panMain.
    BuildWelcomePanel();
}

void TMainForm::BuildToolbar() {
    Toolbar1 = named(new QToolBar(this), "Toolbar1");
    // After the icon size: setting it resets the toolbar's minimum size.
    Toolbar1->setIconSize(QSize(48, 48));
    Toolbar1->setFixedHeight(ToolbarHeight);
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setContentsMargins(5, 5, 5, 5);
    Toolbar1->setStyleSheet(
        QStringLiteral("QToolBar { border: none; border-bottom: 1px solid #d0d0d0; spacing: 2px; }"));
    // The hint serves both as the tooltip and as the accessible name. The 56×54 button frames the
    // 48×48 icon. NoFocus keeps a click from taking the keyboard focus away from the list.
    const auto button = [this](const char* name, const QString& hint, const char* picture) {
        auto* b = named(new QToolButton(Toolbar1), name, hint);
        b->setToolTip(hint);
        b->setIcon(ButtonIcon(QString::fromLatin1(picture), QSize(48, 48)));
        b->setIconSize(QSize(48, 48));
        b->setFixedSize(56, 54);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFocusPolicy(Qt::NoFocus);
        Toolbar1->addWidget(b);
        return b;
    };
    tbtnAddFile = button("tbtnAddFile", QStringLiteral("Add Video Files"), "tb_addfile.svg");
    tbtnAddDir = button("tbtnAddDir", QStringLiteral("Add Directory"), "tb_adddir.svg");
    Toolbar1->addSeparator();
    tbtnUp = button("tbtnUp", QStringLiteral("Move Up"), "tb_up.svg");
    tbtnDown = button("tbtnDown", QStringLiteral("Move Down"), "tb_down.svg");
    tbtnRemove = button("tbtnRemove", QStringLiteral("Remove"), "tb_remove.svg");
    tbtnClear = button("tbtnClear", QStringLiteral("Clear"), "tb_clear.svg");
    Toolbar1->addSeparator();
    tbtnStart = button("tbtnStart", QStringLiteral("Start"), "tb_start.svg");
    tbtnStop = button("tbtnStop", QStringLiteral("Stop"), "tb_stop.svg");
    Toolbar1->addSeparator();
    tbtnSetting = button("tbtnSetting", QStringLiteral("General Settings"), "tb_setting.svg");
    Toolbar1->addSeparator();
    tbtnAbout = button("tbtnAbout", QStringLiteral("About"), "tb_about.svg");
    tbtnHelp = button("tbtnHelp", QStringLiteral("Help"), "tb_help.svg");

    // The list is empty, and no job runs.
    for (QToolButton* b : RowButtons())
        b->setEnabled(false);
    // Stop is only turned on by a running job.
    tbtnStop->setEnabled(false);

    // The bool argument of `clicked` is dropped, because the handlers take no arguments.
    connect(tbtnAddFile, &QToolButton::clicked, this, &TMainForm::tbtnAddFileClick);
    connect(tbtnAddDir, &QToolButton::clicked, this, &TMainForm::tbtnAddDirClick);
    connect(tbtnUp, &QToolButton::clicked, this, &TMainForm::tbtnUpClick);
    connect(tbtnDown, &QToolButton::clicked, this, &TMainForm::tbtnDownClick);
    connect(tbtnRemove, &QToolButton::clicked, this, &TMainForm::tbtnRemoveClick);
    connect(tbtnClear, &QToolButton::clicked, this, &TMainForm::tbtnClearClick);
    connect(tbtnStart, &QToolButton::clicked, this, &TMainForm::tbtnStartClick);
    connect(tbtnStop, &QToolButton::clicked, this, &TMainForm::tbtnStopClick);
    connect(tbtnSetting, &QToolButton::clicked, this, &TMainForm::tbtnSettingClick);
    connect(tbtnAbout, &QToolButton::clicked, this, &TMainForm::tbtnAboutClick);
    connect(tbtnHelp, &QToolButton::clicked, this, &TMainForm::tbtnHelpClick);
}

void TMainForm::BuildTaskList() {
    panMain = named(new QWidget(this), "panMain");
    auto* row = new QHBoxLayout(panMain);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    panLeft = named(new QWidget(panMain), "panLeft");
    panLeft->setFixedWidth(MarginWidth);
    panRight = named(new QWidget(panMain), "panRight");
    panRight->setFixedWidth(MarginWidth);

    // TTaskList makes the tree widget and keeps it. The window only keeps a pointer to it, which
    // it places in its own row layout.
    m_tasks = new TTaskList(panMain, this, m_busy, SupportedExtensions);
    ltvTask = m_tasks->ltvTask();
    // panltvTask is still null here, because BuildWelcomePanel runs later. The lambda reads the
    // member only when `adding` fires, and by then the welcome panel exists.
    connect(m_tasks, &TTaskList::adding, this, [this] { panltvTask->hide(); });
    // A folder add turns ListButtons() off, and its end restores the states saved in
    // m_buttonsBeforeFolderAdd.
    connect(&m_busy, &TBusyState::folderAddChanged, this, &TMainForm::FolderAddChanged);
    // The list's events pass through the window's eventFilter before the list handles them.
    ltvTask->installEventFilter(this);

    row->addWidget(panLeft);
    row->addWidget(ltvTask, 1);
    row->addWidget(panRight);

    // The menu's items reuse the toolbar's handlers, so a menu command and its button behave the
    // same. Move Up and Move Down have no menu item.
    ppmTask = named(new QMenu(this), "ppmTask");
    Open1 = named(ppmTask->addAction(QStringLiteral("Open")), "Open1");
    ppmTask->addSeparator();
    AddFiles1 = named(ppmTask->addAction(QStringLiteral("Add Files...")), "AddFiles1");
    AddDirectorys1 = named(ppmTask->addAction(QStringLiteral("Add Directorys...")), "AddDirectorys1");
    ppmTask->addSeparator();
    Remove1 = named(ppmTask->addAction(QStringLiteral("Remove")), "Remove1");
    Clear1 = named(ppmTask->addAction(QStringLiteral("Clear")), "Clear1");
    ppmTask->addSeparator();
    SortbyName1 = named(ppmTask->addAction(QStringLiteral("Sort by Name")), "SortbyName1");
    SortbyRecordingTime1 = named(ppmTask->addAction(QStringLiteral("Sort by Recording Time")), "SortbyRecordingTime1");

    // Open from the menu and a double click on a row share one handler.
    connect(Open1, &QAction::triggered, this, &TMainForm::ltvTaskDblClick);
    connect(AddFiles1, &QAction::triggered, this, &TMainForm::tbtnAddFileClick);
    connect(AddDirectorys1, &QAction::triggered, this, &TMainForm::tbtnAddDirClick);
    connect(Remove1, &QAction::triggered, this, &TMainForm::tbtnRemoveClick);
    connect(Clear1, &QAction::triggered, this, &TMainForm::tbtnClearClick);
    connect(SortbyName1, &QAction::triggered, this, &TMainForm::SortbyName1Click);
    connect(SortbyRecordingTime1, &QAction::triggered, this, &TMainForm::SortbyRecordingTime1Click);
    connect(ltvTask, &QTreeWidget::itemDoubleClicked, this, &TMainForm::ltvTaskDblClick);
    // The signal's position is in the viewport's coordinates, which is why it is mapped from the
    // viewport. ppmTaskPopup runs first, so the menu is adjusted before it shows.
    connect(ltvTask, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ppmTaskPopup();
        ppmTask->popup(ltvTask->viewport()->mapToGlobal(at));
    });
}

void TMainForm::BuildWelcomePanel() {
    panltvTask = named(new QWidget(panMain), "panltvTask");
    // It is placed 1 pixel inside the list, just past the left margin strip, at x = 11, y = 1.
    panltvTask->setGeometry(MarginWidth + 1, 1, WelcomeWidth, WelcomeHeight);
    Image2 = named(new TImage(panltvTask), "Image2");
    Image2->setGeometry(0, 0, WelcomeWidth, WelcomeHeight);
    Image2->setPixmap(WelcomePicture());
    Image2->setScaledContents(true);

    const QString product = QString::fromLatin1(ProductName);
    // PixelFont takes a list of families in order of preference, and a size in pixels.
    const QFont titleFont = PixelFont({QStringLiteral("Arial Black"), QStringLiteral("Arial")}, 36, QFont::Black);
    // The shadow sits at (18, 20), 2 pixels right and down from the name at (16, 18). It is made
    // first, so the name paints over it.
    labProgramNameShadow = MakeLabel(panltvTask, "labProgramNameShadow", product, 18, 20);
    labProgramNameShadow->setFont(titleFont);
    colour(labProgramNameShadow, QColor(202, 202, 202));
    labProgramName = MakeLabel(panltvTask, "labProgramName", product, 16, 18);
    labProgramName->setFont(titleFont);
    // The name takes the window's own text colour, while its shadow takes a fixed grey.
    colour(labProgramName, palette().color(QPalette::WindowText));

    const QFont stepFont = PixelFont(
        {QStringLiteral("MS Reference Sans Serif"), QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")}, 17);
    labDecription = MakeLabel(panltvTask, "labDecription",
                              QStringLiteral("- Merge multiple videos of different formats by 3 steps!"), 78, 71);
    labStep1 = MakeLabel(panltvTask, "labStep1", QStringLiteral("Add unlimited videos to the list."), 73, 143);
    labStep2 = MakeLabel(panltvTask, "labStep2", QStringLiteral("Specify the output profile and filename."), 73, 174);
    labStep3 = MakeLabel(panltvTask, "labStep3", QStringLiteral("Click on the \"Start\" button."), 73, 206);
    // adjustSize runs after the font is set, so each label's size fits its text in the new font.
    for (QLabel* label : {labDecription, labStep1, labStep2, labStep3}) {
        label->setFont(stepFont);
        label->adjustSize();
    }
    colour(labDecription, QColor(164, 164, 164));
    for (QLabel* label : {labStep1, labStep2, labStep3})
        colour(label, QColor(13, 148, 221));

    const QFont tipFont = PixelFont(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")},
        13, QFont::Bold);
    labTip1 = MakeLabel(
        panltvTask, "labTip1",
        QStringLiteral("Tips: 1. You can specify the size of output videos by clicking on the \"Setting\" button."), 40,
        297);
    labTip2 = MakeLabel(panltvTask, "labTip2",
                        QStringLiteral("2. Please ensure the \"Temp Folder\" has enough free space."), 84, 320);
    for (QLabel* label : {labTip1, labTip2}) {
        label->setFont(tipFont);
        label->adjustSize();
        colour(label, QColor(128, 128, 128));
    }
    for (QLabel* label :
         {labProgramNameShadow, labProgramName, labDecription, labStep1, labStep2, labStep3, labTip1, labTip2}) {
        // A transparent background lets the welcome picture show around the text. The label's text
        // becomes its accessible name.
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAccessibleName(label->text());
    }
    // The welcome panel keeps its width however wide the list grows.
    panltvTask->setFixedWidth(WelcomeWidth);
    // Raised so it paints above the tree widget, which shares the same parent panMain.
    panltvTask->raise();
}

void TMainForm::BuildBottomPanel() {
    panBottom = named(new QWidget(this), "panBottom");
    panBottom->setFixedHeight(BottomHeight);
    auto* row = new QHBoxLayout(panBottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    panBottomCenter = named(new QWidget(panBottom), "panBottomCenter");
    labProfile = MakeLabel(panBottomCenter, "labProfile", QStringLiteral("Profile:"), 14, 13);
    // The accessible name repeats the label beside it.
    cmbProfile = named(new QComboBox(panBottomCenter), "cmbProfile", QStringLiteral("Profile:"));
    cmbProfile->setGeometry(84, 9, 439, 22);
    cmbProfile->setEditable(false);
    bbtnSetting =
        named(new QPushButton(QStringLiteral("&Setting"), panBottomCenter), "bbtnSetting", QStringLiteral("Setting"));
    bbtnSetting->setGeometry(529, 8, 75, 25);
    labOutputFile = MakeLabel(panBottomCenter, "labOutputFile", QStringLiteral("Output File:"), 14, 46);
    edtOutputFile = named(new QLineEdit(panBottomCenter), "edtOutputFile", QStringLiteral("Output File:"));
    edtOutputFile->setGeometry(84, 42, 350, 22);
    bbtnBrowser =
        named(new QPushButton(QStringLiteral("&Browser"), panBottomCenter), "bbtnBrowser", QStringLiteral("Browser"));
    bbtnBrowser->setGeometry(444, 41, 75, 25);
    bbtnOpen = named(new QPushButton(QStringLiteral("&Open"), panBottomCenter), "bbtnOpen", QStringLiteral("Open"));
    bbtnOpen->setGeometry(529, 41, 75, 25);
    // The buddies link each label to the field it names.
    labProfile->setBuddy(cmbProfile);
    labOutputFile->setBuddy(edtOutputFile);
    // Only a changed selection loads a profile: picking the selected one again keeps the user's edits.
    connect(cmbProfile, &QComboBox::currentIndexChanged, this, &TMainForm::cmbProfileChange);
    connect(bbtnSetting, &QPushButton::clicked, this, &TMainForm::bbtnSettingClick);
    connect(bbtnBrowser, &QPushButton::clicked, this, &TMainForm::bbtnBrowserClick);
    connect(bbtnOpen, &QPushButton::clicked, this, &TMainForm::bbtnOpenClick);

    panBottomLeft = named(new QWidget(panBottom), "panBottomLeft");
    labProcessTitle = MakeLabel(panBottomLeft, "labProcessTitle", QStringLiteral("Converting (Prepare):"), 14, 6);
    QFont bold = labProcessTitle->font();
    bold.setBold(true);
    labProcessTitle->setFont(bold);
    // The fixed widths keep the labels from resizing as the job changes their text.
    labProcessTitle->setFixedWidth(180);
    labConvertingFile = MakeLabel(panBottomLeft, "labConvertingFile", QStringLiteral("No File"), 196, 6);
    labConvertingFile->setFixedWidth(400);
    label7 = MakeLabel(panBottomLeft, "label7", QStringLiteral("Current Progress:"), 14, 26);
    pgbCurrent = named(new QProgressBar(panBottomLeft), "pgbCurrent", QStringLiteral("Current Progress:"));
    pgbCurrent->setGeometry(110, 25, 430, 15);
    labCurProgress = MakeLabel(panBottomLeft, "labCurProgress", QStringLiteral("0%"), 548, 26);
    label8 = MakeLabel(panBottomLeft, "label8", QStringLiteral("Total Progress:"), 14, 44);
    pgbTotal = named(new QProgressBar(panBottomLeft), "pgbTotal", QStringLiteral("Total Progress:"));
    pgbTotal->setGeometry(110, 43, 430, 15);
    labTotalProgress = MakeLabel(panBottomLeft, "labTotalProgress", QStringLiteral("0%"), 548, 44);
    label5 = MakeLabel(panBottomLeft, "label5", QStringLiteral("Time Elapsed:"), 14, 61);
    labElapsed = MakeLabel(panBottomLeft, "labElapsed", QStringLiteral("00:00:00"), 110, 61);
    label6 = MakeLabel(panBottomLeft, "label6", QStringLiteral("Time Remaining:"), 260, 61);
    labRemaining = MakeLabel(panBottomLeft, "labRemaining", QStringLiteral("00:00:00"), 356, 61);
    for (QLabel* label : {labCurProgress, labTotalProgress})
        label->setFixedWidth(50);
    for (QLabel* label : {labElapsed, labRemaining})
        label->setFixedWidth(120);
    // A range of 0 to 100 makes the bar values percents. The bars hide their own text, because the
    // labels beside them show the percent.
    for (QProgressBar* bar : {pgbCurrent, pgbTotal}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }

    panLogo = named(new QWidget(panBottom), "panLogo");
    panLogo->setFixedWidth(LogoWidth);
    // The logo's accessible name and its tooltip are both MakerWebSite.
    Image1 = named(new TImage(panLogo), "Image1", QString::fromLatin1(MakerWebSite));
    Image1->setGeometry((LogoWidth - 137) / 2, (BottomHeight - 63) / 2, 137, 63);
    Image1->setPixmap(SvgPixmap(QStringLiteral("logo.svg"), QSize(137, 63)));
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QString::fromLatin1(MakerWebSite));
    // A label has no clicked signal, so its mouse events reach the window through eventFilter
    // instead.
    Image1->installEventFilter(this);

    // The output panel and the progress panel take the same place; the progress panel shows while a
    // job runs.
    panBottomCenter->setFixedWidth(OutputPanelWidth);
    panBottomLeft->setFixedWidth(OutputPanelWidth);
    // Hidden at start, because no job runs yet, so the output panel holds the place.
    panBottomLeft->hide();
    row->addWidget(panBottomCenter);
    row->addWidget(panBottomLeft);
    // The stretch takes all the width that is left, which keeps the logo at the right edge.
    row->addStretch(1);
    row->addWidget(panLogo);

    // Stays hidden and outside any layout. It only holds the encoder's text (m_lastChunk) and is
    // never shown.
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->hide();
}

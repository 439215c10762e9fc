/*
 * Test fixtures for the main window. Controls are found by object name, and a missing one stops
 * the executable. Other helpers read the task list's columns and scan /proc for running commands.
 * Program fills a program folder of its own and only then builds the forms from it. Window also
 * shows the main window, picks the encoder, makes a work folder for inputs, temp and output, and
 * changes settings by reading the Settings form's values and writing them back. Its whenStatus and
 * whenOutput hooks run an action later from the event loop, and awaitJob waits for the job objects
 * to go away.
 */
#include "support/Window.h"

#include "job/Job.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

namespace testing {

// qFatal ends the whole test executable, not only the running test function.
void missingControl(const QWidget& window, const char* type, const char* name) {
    qFatal("%s has no %s named \"%s\"", qPrintable(window.objectName()), type, name);
}

QTreeWidget* taskList(const QWidget& main) {
    return control<QTreeWidget>(main, "ltvTask");
}
QLineEdit* outputEdit(const QWidget& main) {
    return control<QLineEdit>(main, "edtOutputFile");
}
QComboBox* profileBox(const QWidget& main) {
    return control<QComboBox>(main, "cmbProfile");
}
QToolButton* toolButton(const QWidget& main, const char* name) {
    return control<QToolButton>(main, name);
}
QAction* menuAction(const QWidget& main, const char* name) {
    return control<QAction>(main, name);
}

QStringList comboItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// The "enabled" property exists on both QWidget and QAction, so toolbar buttons and menu items can
// be mixed in one list of names.
QStringList enabledControls(const QWidget& main, const QStringList& names) {
    QStringList enabled;
    for (const QString& name : names)
        if (control<QObject>(main, qPrintable(name))->property("enabled").toBool())
            enabled << name;
    return enabled;
}

namespace {
// Reads the text of column `index` from every top-level row, in list order.
QStringList column(const QWidget& main, int index) {
    const QTreeWidget* list = taskList(main);
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(index);
    return texts;
}
} // namespace

QStringList rowPaths(const QWidget& main) {
    return column(main, 0);
}
QStringList rowStatuses(const QWidget& main) {
    return column(main, 3);
}

// Works by reading /proc, so it is tied to Linux. It finds encoder or ffmpeg children still alive
// after a job or a removed row.
QStringList processesMentioning(const QString& text) {
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Entries that are not numbers, such as "self", give toInt() == 0 and are skipped.
        if (pid.toInt() <= 0)
            continue;
        // The arguments in cmdline are separated by NUL bytes, and the last one is also ended by
        // one. After the replace, every argument is followed by a blank, so a caller can search
        // for "c1.avi " and not match "c10.avi ".
        const QByteArray line = readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).replace('\0', ' ');
        if (line.contains(text.toUtf8()))
            found << QString::fromUtf8(line);
    }
    return found;
}

// `folder` is declared before `forms`, so it already exists when this lambda runs. `prepare`
// therefore fills it before CreateForms reads it. No command-line arguments are passed.
Program::Program(const std::function<void(const ProgramFolder&)>& prepare)
    : forms([&] {
          if (prepare)
              prepare(folder);
          return CreateForms(folder.executablePath(), {});
      }()),
      main(forms.MainForm.get()) {}

// For Real, the shipped profiles and the encoder link go in before the caller's `prepare`, so
// `prepare` can still overwrite them.
Window::Window(Encoder kind, const std::function<void(const ProgramFolder&)>& prepare)
    : Program([&](const ProgramFolder& program) {
          if (kind == Real) {
              program.copyShippedProfiles();
              program.linkEncoder();
          }
          if (prepare)
              prepare(program);
      }),
      m_work(QDir::tempPath() + QStringLiteral("/tessaly window ü XXXXXX")) {
    // The fake encoder is made only after the forms exist, from the same program folder.
    if (kind == Fake)
        encoder = std::make_unique<FakeEncoder>(folder);
    main->show();
    // Every Window starts with the same output path and extension, a temp folder inside the work
    // folder, no completion actions and the "ask" policy, so each test changes only what it needs.
    QDir().mkpath(work(QStringLiteral("out")));
    output()->setText(work(QStringLiteral("out/movie.avi")));
    main->opSettingForm->OutputExtension = QStringLiteral(".avi");
    tempDir(work(QStringLiteral("temp dir")));
    completion(false, false, false);
    policy(Policy::Ask);
}

QPlainTextEdit* Window::memo() const {
    return control<QPlainTextEdit>("Memo1");
}

// findText returns -1 for an unknown name, and the check then fails with that name. The change
// handler is called directly, as choosing from the drop-down list would call it.
void Window::selectProfile(const QString& name, const QString& extension) const {
    QComboBox* box = profileBox(*main);
    const int index = box->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    box->setCurrentIndex(index);
    main->cmbProfileChange();
    QCOMPARE(main->opSettingForm->OutputExtension, extension);
}

// Reads all values and writes them back, so settings not named here stay as they were. policy()
// and tempDir() work the same way.
void Window::completion(bool openFolder, bool exit, bool turnOff) const {
    GeneralSettings values = settings()->Values();
    values.openDir = openFolder;
    values.exit = exit;
    values.turnOff = turnOff;
    settings()->SetValues(values);
}

void Window::policy(Policy chosen) const {
    GeneralSettings values = settings()->Values();
    // Exactly one of the three flags is set, as with radio buttons.
    values.ask = chosen == Policy::Ask;
    values.overwrite = chosen == Policy::Overwrite;
    values.rename = chosen == Policy::Rename;
    settings()->SetValues(values);
}

void Window::tempDir(const QString& folder) const {
    GeneralSettings values = settings()->Values();
    values.tempDir = folder;
    settings()->SetValues(values);
}

// A missing input gets the bytes "input " plus its path, so every row points at a real file.
// Sub-item 0 takes the length and sub-item 2 the OK status, as a probe would fill them.
// EnableListButtonsIfRows then turns the buttons on as a real add would.
void Window::addRow(const QString& path, const QString& length) {
    if (!QFileInfo::exists(path))
        writeFile(path, "input " + path.toUtf8());
    QTreeWidgetItem* row = NewTaskRow(path);
    SetSubItemText(*row, 0, length);
    SetSubItemText(*row, 2, StatusOK);
    list()->addTopLevelItem(row);
    main->EnableListButtonsIfRows();
}

// Gives count = 3, for example, rows "in 0.avi", "in 1.avi" and "in 2.avi" in the work folder.
void Window::addRows(int count) {
    for (int i = 0; i < count; ++i)
        addRow(work(QStringLiteral("in %1.avi").arg(i)));
}

// The status is read from visible column 3, as rowStatuses() reads it.
QString Window::status(int row) const {
    return list()->topLevelItem(row)->text(3);
}

// The flag sits in a shared_ptr so every call of the copied lambda sees the same flag. The
// connection stays, but the action runs only the first time. singleShot(0) moves the action out of
// the dataChanged emission, and `main` as context drops the connection with the window.
void Window::whenStatus(int row, const QString& text, std::function<void()> action) const {
    auto fired = std::make_shared<bool>(false);
    QObject::connect(list()->model(), &QAbstractItemModel::dataChanged, main, [=, this] {
        if (!*fired && status(row) == text) {
            *fired = true;
            QTimer::singleShot(0, main, action);
        }
    });
}

void Window::whenOutput(int row, const QString& text, std::function<void()> action) const {
    auto fired = std::make_shared<bool>(false);
    // Runs on every change of the output log, but fires only while row `row` shows `text`. Output
    // that comes during an earlier status is ignored.
    QObject::connect(memo(), &QPlainTextEdit::textChanged, main, [=, this] {
        if (!*fired && status(row) == text) {
            *fired = true;
            QTimer::singleShot(0, main, action);
        }
    });
}

namespace {
// Hidden and system entries are counted too, so leftover dot files show up.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
} // namespace

QStringList Window::leftInTemp() const {
    return entries(work(QStringLiteral("temp dir")));
}

QStringList Window::leftInOutput() const {
    return entries(work(QStringLiteral("out")));
}

// If Start begins no job, awaitJob returns at once.
void Window::runJob() const {
    main->tbtnStartClick();
    awaitJob();
}

// Waits on objects rather than signals: the job is over when neither the TJob nor the
// FirstClipCheck child exists. After 60000 ms the whole executable stops instead of hanging.
void Window::awaitJob() const {
    // A copying job's Start first asks the encoder about the first clip.
    if (!QTest::qWaitFor([this] { return !main->findChild<TJob*>() && !main->findChild<FirstClipCheck*>(); }, 60000))
        qFatal("the job did not end within a minute");
}

// Each condition is one control's state between jobs. The bottom-left panel is hidden, the
// bottom-center panel shows, and no "timerTime" timer exists.
bool Window::idle() const {
    return button("tbtnStart")->isEnabled() && !button("tbtnStop")->isEnabled() && list()->isEnabled() &&
           control<QWidget>("panBottomLeft")->isHidden() && !control<QWidget>("panBottomCenter")->isHidden() &&
           !main->findChild<QTimer*>(QStringLiteral("timerTime"));
}

} // namespace testing

#pragma once

#include "app/Forms.h"
#include "app/Main.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "support/FakeEncoder.h"
#include "support/ProgramFolder.h"
#include "tasks/TaskRows.h"

// The controls the fixture hands out, so that a test can use them at once.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace testing {

// Stops the test executable with a message naming the control: a missing control is a fault of the
// window or of the test, never a result.
[[noreturn]] void missingControl(const QWidget& window, const char* type, const char* name);

// A control of `window` found by its object name; the test stops when there is none of that type.
template <class T> T* control(const QWidget& window, const char* name) {
    if (T* found = window.findChild<T*>(QString::fromLatin1(name)))
        return found;
    missingControl(window, T::staticMetaObject.className(), name);
}

// The main window's controls the tests use most.
QTreeWidget* taskList(const QWidget& main);
QLineEdit* outputEdit(const QWidget& main);
QComboBox* profileBox(const QWidget& main);
QToolButton* toolButton(const QWidget& main, const char* name);
QAction* menuAction(const QWidget& main, const char* name);
// The texts of a drop-down list's entries.
QStringList comboItems(const QComboBox* box);
// Those of the named controls and menu items that are enabled, in the order given.
QStringList enabledControls(const QWidget& main, const QStringList& names);
// The first column (the path) of every row of the task list, and the status column.
QStringList rowPaths(const QWidget& main);
QStringList rowStatuses(const QWidget& main);
// The command lines of running processes that hold `text` (a job's folder: its encoder and ffmpeg).
QStringList processesMentioning(const QString& text);

// The overwrite policy of the Settings dialog, one radio button each.
enum class Policy { Ask, Overwrite, Rename };

// The program's windows, not shown yet, over a program folder of their own; `prepare` fills the
// folder before they come up (Preferences.ini, profiles).
class Program {
public:
    explicit Program(const std::function<void(const ProgramFolder&)>& prepare = {});

    ProgramFolder folder;
    TForms forms;
    TMainForm* main = nullptr;
};

// A shown main window with its dialogs in a program folder of its own, the scripted encoder as
// kelto.dll (or none, or the real kelto with the shipped profiles), and a work folder with blanks and
// a non-ASCII letter in its name for inputs, temp and output. Completion actions are off.
class Window : public Program {
public:
    enum Encoder { Fake, None, Real };

    // `prepare` fills the program folder before the window comes up (Preferences.ini, profiles).
    explicit Window(Encoder kind = Fake, const std::function<void(const ProgramFolder&)>& prepare = {});

    TSettingForm* settings() const { return main->SettingForm; }
    QString work(const QString& relative) const { return m_work.path() + QLatin1Char('/') + relative; }
    // What the temp folder holds, hidden entries included: a job leaves nothing there.
    QStringList leftInTemp() const;
    // What the output folder holds, hidden entries included.
    QStringList leftInOutput() const;

    template <class T> T* control(const char* name) const { return testing::control<T>(*main, name); }
    QTreeWidget* list() const { return taskList(*main); }
    QLineEdit* output() const { return outputEdit(*main); }
    QToolButton* button(const char* name) const { return toolButton(*main, name); }
    QPlainTextEdit* memo() const;
    // Picks a profile by its name as the drop-down list does, and checks the extension it writes.
    void selectProfile(const QString& name, const QString& extension = QStringLiteral(".avi")) const;
    // The Settings dialog's values, changed as the user would change its controls.
    void completion(bool openFolder, bool exit, bool turnOff) const;
    void policy(Policy chosen) const;
    void tempDir(const QString& folder) const;

    // A row for `path` (written with some bytes when missing) as the probe would list it.
    void addRow(const QString& path, const QString& length = QStringLiteral("00:01:00"));
    // `count` rows "in N.avi" of one minute each.
    void addRows(int count);
    QStringList inputs() const { return rowPaths(*main); }
    QString status(int row) const;
    QStringList statuses() const { return rowStatuses(*main); }

    // Runs `action` from the event loop, once, right after row `row` first shows `text`.
    void whenStatus(int row, const QString& text, std::function<void()> action) const;
    // Runs `action` from the event loop, once, right after the encoder's first output while row `row`
    // shows `text`: the encoder has surely started then.
    void whenOutput(int row, const QString& text, std::function<void()> action) const;

    // Presses Start and lets the event loop run until the job (if Start began one) is over and its
    // end shown.
    void runJob() const;
    // Lets the event loop run until no job is left.
    void awaitJob() const;

    // The controls as they are between jobs.
    bool idle() const;

    std::unique_ptr<FakeEncoder> encoder;

private:
    QTemporaryDir m_work;
};

} // namespace testing

/*
 * Tests the settings dialog, TSettingForm, and the prefs functions that read and write its eight
 * values in Preferences.ini under a program folder. Describe flattens those values into the output
 * file, the temp folder, then the three check boxes and the three policy radio buttons as digits,
 * so each expected result is a single string. Most tests start the whole program through
 * testing::Program, open the dialog from the main window's settings button and leave it by one of
 * its ways out. The scripted services record messages and supply the answers, file names and
 * folders the dialog asks for; cleanup fails if a queued answer was left unused.
 */
#include "app/Forms.h"
#include "app/Main.h"
#include "prefs/GeneralSettings.h"
#include "prefs/Settings.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

using testing::control;
using testing::dataRow;
using testing::OneMessage;
using testing::outputEdit;
using testing::ProgramFolder;
using testing::scripted;

namespace {
// The eight values as one text, for comparisons with readable failures.
QString Describe(const GeneralSettings& v) {
    // For example, output /a.avi, temp /t/, Auto Open Dir on and Ask selected gives
    // /a.avi|/t/|100|100.
    return QStringLiteral("%1|%2|%3%4%5|%6%7%8")
        .arg(v.outputFile, v.tempDir)
        .arg(int(v.openDir))
        .arg(int(v.exit))
        .arg(int(v.turnOff))
        .arg(int(v.ask))
        .arg(int(v.overwrite))
        .arg(int(v.rename));
}

// QTest::mouseClick sends real press and release events, so the dialog's click handlers run as
// they would for a user.
void Click(const TSettingForm& dialog, const char* button) {
    QTest::mouseClick(control<QAbstractButton>(dialog, button), Qt::LeftButton);
}

// Edits every field as the user would.
void Edit(const TSettingForm& dialog) {
    control<QLineEdit>(dialog, "edtOutputFile")->setText(QStringLiteral("/videos/edited.avi"));
    control<QLineEdit>(dialog, "edtTempDir")->setText(QStringLiteral("/scratch/"));
    // Each click toggles a box, so the result depends on what was loaded: from Stored's 100 the
    // three boxes become 011.
    Click(dialog, "chkOpenDir");
    Click(dialog, "chkExit");
    Click(dialog, "chkTurnoff");
    Click(dialog, "rdbOverWrite");
}
// Edit applied to the values opened from Stored: the boxes go from 100 to 011, and selecting
// Overwrite turns the policy from 001 into 010.
const QString Edited = QStringLiteral("/videos/edited.avi|/scratch/|011|010");

// The Main and Default sections hold different values, so a test can tell which section was read;
// Default's Temp Dir is there to show that it is ignored.
const QByteArray Stored = "[Main]\nOutput File=/videos/stored.avi\nTemp Dir=/tmp/work\nAuto Open Dir=1\nAuto Exit=0\n"
                          "Auto Turn Off=0\nAsk=0\nOverwrite=0\nRename=1\n"
                          "[Default]\nOutput File=/videos/default.avi\nAuto Open Dir=0\nAuto Exit=1\nAuto Turn Off=0\n"
                          "Ask=1\nOverwrite=0\nRename=0\nTemp Dir=/never/read\n";
} // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), 0); }

    void readMain_data() {
        testing::columns<QByteArray, QString>({"preferences", "expected"}); // %1 = program folder
        // With no file, the temp folder is temp/ under the program folder, Auto Open Dir is on and
        // Ask is selected.
        dataRow("no file", QByteArray(), "|%1temp/|100|100");
        dataRow("stored values", Stored, "/videos/stored.avi|/tmp/work|100|001");
        // Keys under [Default] are not read as the current settings, so the result matches having
        // no file.
        dataRow("Default section is not read", QByteArray("[Default]\nOutput File=/d.avi\nAuto Exit=1\n"),
                "|%1temp/|100|100");
    }
    void readMain() {
        QFETCH(QByteArray, preferences);
        QFETCH(QString, expected);
        ProgramFolder folder;
        if (!preferences.isEmpty())
            folder.writePreferences(preferences);
        QCOMPARE(Describe(prefs::ReadGeneralSettings(folder.folder())), expected.arg(folder.folder()));
    }

    // The three radio buttons are set one after the other: a selected one clears the others, a
    // cleared one changes nothing, so the last one set wins and all three may end up cleared.
    void policyButtons_data() {
        testing::columns<QByteArray, QString>({"preferences", "buttons"}); // Ask, Overwrite, Rename
        dataRow("no file: Ask", QByteArray(), "100");
        dataRow("Ask and Rename: Rename wins", QByteArray("[Main]\nAsk=1\nRename=1\n"), "001");
        dataRow("all three: Rename wins", QByteArray("[Main]\nAsk=1\nOverwrite=1\nRename=1\n"), "001");
        dataRow("none", QByteArray("[Main]\nAsk=0\nOverwrite=0\nRename=0\n"), "000");
    }
    void policyButtons() {
        QFETCH(QByteArray, preferences);
        // The lambda fills the program folder before the program starts, so these preferences are
        // the ones read at start.
        testing::Program p([&](const ProgramFolder& folder) {
            if (!preferences.isEmpty())
                folder.writePreferences(preferences);
        });
        QString shown;
        for (const char* name : {"rdbAsk", "rdbOverWrite", "rdbRename"})
            shown +=
                control<QRadioButton>(*p.forms.SettingForm, name)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        QTEST(shown, "buttons");
    }

    void readDefault_data() {
        testing::columns<QByteArray, QString>({"preferences", "loaded"});
        // Only the output file and the six flags come from [Default]; the temp folder stays the
        // current /kept/, and Default's own Temp Dir is ignored.
        dataRow("Default section", Stored, "/videos/default.avi|/kept/|010|100");
        // Without a Default section, nothing comes from current or from [Main]: the output is
        // empty, the boxes are off and Ask is selected, and only the temp folder is kept.
        dataRow("no Default section", QByteArray("[Main]\nAuto Open Dir=1\nAuto Exit=1\nRename=1\nAsk=0\n"),
                "|/kept/|000|100");
    }
    void readDefault() {
        QFETCH(QByteArray, preferences);
        ProgramFolder folder;
        folder.writePreferences(preferences);
        GeneralSettings current;
        current.outputFile = QStringLiteral("/current.avi");
        current.tempDir = QStringLiteral("/kept/");
        // These are set to values the loaded results differ from, so any field wrongly taken from
        // current would show.
        current.exit = current.turnOff = current.rename = true;
        QTEST(Describe(prefs::ReadDefaultSettings(folder.folder(), current)), "loaded");
    }

    void writeKeepsTheKeyOrder() {
        ProgramFolder folder;
        // The existing Rename key is rewritten where it stands and the other keys are appended in
        // a fixed order, so the comment, Rename and Version keep their places.
        folder.writePreferences("; kept\n[Main]\nRename=1\nVersion=3.0\n");
        GeneralSettings settings;
        settings.outputFile = QStringLiteral("/videos/out.avi");
        settings.tempDir = QStringLiteral("/scratch/");
        settings.turnOff = true;
        settings.ask = false;
        // openDir is never set here, yet it is written as 1, which is GeneralSettings' own
        // default.
        settings.overwrite = true;
        prefs::WriteGeneralSettings(folder.folder(), settings);
        QCOMPARE(folder.readPreferences(),
                 QByteArray("; kept\n[Main]\nRename=0\nVersion=3.0\nOutput File=/videos/out.avi\nTemp Dir=/scratch/\n"
                            "Auto Open Dir=1\nAuto Exit=0\nAuto Turn Off=1\nAsk=0\nOverwrite=1\n"));
    }

    // Each opening takes the main window's output file. OK gives it back and writes the eight keys;
    // Cancel puts every field back; the close box and Escape leave the edits in effect, unwritten.
    void waysOut_data() {
        // "closer": a button, "close box" or "Escape"
        testing::columns<QString, QString, QString, bool>({"closer", "values", "mainOutput", "written"});
        // Opening shows Stored's [Main] values, except the output file, which comes from the main
        // window's /main.avi.
        const QString opened = QStringLiteral("/main.avi|/tmp/work|100|001");
        dataRow("OK", "btnOK", Edited, "/videos/edited.avi", true);
        dataRow("Cancel", "btnCancel", opened, "/main.avi", false);
        // The close box and Escape hide the dialog with the edits still in its fields, but they
        // neither hand the output back nor write anything.
        dataRow("close box", "close box", Edited, "/main.avi", false);
        dataRow("Escape", "Escape", Edited, "/main.avi", false);
    }
    void waysOut() {
        QFETCH(QString, closer);
        QFETCH(bool, written);
        testing::Program p([](const ProgramFolder& folder) { folder.writePreferences(Stored); });
        TSettingForm& dialog = *p.forms.SettingForm;
        p.main->show();
        outputEdit(*p.main)->setText(QStringLiteral("/main.avi"));
        p.main->tbtnSettingClick();
        QCOMPARE(Describe(dialog.Values()), QStringLiteral("/main.avi|/tmp/work|100|001"));
        Edit(dialog);
        // Three ways to dismiss the dialog: close() as the close box would, Escape as a key event,
        // or a click on the named button.
        if (closer == QStringLiteral("close box"))
            QVERIFY(dialog.close());
        else if (closer == QStringLiteral("Escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            Click(dialog, qPrintable(closer));
        QVERIFY(dialog.isHidden());
        QTEST(Describe(dialog.Values()), "values");
        QTEST(outputEdit(*p.main)->text(), "mainOutput");
        // OK stores exactly the edited values, which read back the same from the file.
        if (written)
            QCOMPARE(Describe(prefs::ReadGeneralSettings(p.folder.folder())), Edited);
        else
            QCOMPARE(p.folder.readPreferences(), Stored);
        QVERIFY(scripted().messages.isEmpty());

        // A second opening takes the main window's current output file again, not the value left
        // from the first round; Cancel then closes it before cleanup.
        outputEdit(*p.main)->setText(QStringLiteral("/again.avi"));
        p.main->tbtnSettingClick();
        QCOMPARE(dialog.Values().outputFile, QStringLiteral("/again.avi"));
        dialog.btnCancelClick();
    }

    void enterPressesNoButton() {
        testing::Program p;
        p.main->show();
        p.main->tbtnSettingClick();
        for (const char* field : {"edtTempDir", "edtOutputFile"})
            QTest::keyClick(control<QLineEdit>(*p.forms.SettingForm, field), Qt::Key_Return);
        QVERIFY(p.forms.SettingForm->isVisible());
        QVERIFY(!QFile::exists(p.folder.path(QStringLiteral("Preferences.ini"))));
        p.forms.SettingForm->btnCancelClick();
    }

    // The question first; the defaults count as edits, which Cancel discards and OK stores.
    void loadDefault() {
        testing::Program p([](const ProgramFolder& folder) { folder.writePreferences(Stored); });
        const TSettingForm& dialog = *p.forms.SettingForm;
        p.main->show();
        p.main->tbtnSettingClick();
        const QString opened = Describe(dialog.Values());
        // Loading takes the defaults from [Default], except the temp folder, which keeps the
        // opened /tmp/work.
        const QString loaded = QStringLiteral("/videos/default.avi|/tmp/work|010|100");

        // The answer is queued before the click that asks the question.
        scripted().answerNext(platform::No);
        Click(dialog, "btnDefault");
        QCOMPARE(OneMessage(), QStringLiteral("Are you sure to load the default preferences?|Load Default"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Question);
        QCOMPARE(scripted().messages[0].buttons, platform::MsgButtons(platform::Yes | platform::No));
        QCOMPARE(Describe(dialog.Values()), opened);

        scripted().answerNext(platform::Yes);
        Click(dialog, "btnDefault");
        QCOMPARE(Describe(dialog.Values()), loaded);
        // Loaded defaults are only edits: Cancel restores the opened values and leaves the file
        // untouched.
        Click(dialog, "btnCancel");
        QCOMPARE(Describe(dialog.Values()), opened);
        QCOMPARE(p.folder.readPreferences(), Stored);

        p.main->tbtnSettingClick();
        scripted().answerNext(platform::Yes);
        Click(dialog, "btnDefault");
        // With OK, the loaded defaults reach the file.
        Click(dialog, "btnOK");
        QVERIFY(dialog.isHidden());
        QCOMPARE(Describe(prefs::ReadGeneralSettings(p.folder.folder())), loaded);
    }

    // A program folder the user may not write keeps the settings per user (tst_installed); here the
    // file itself is read-only.
    void failedWriteKeepsTheDialogOpen() {
        testing::Program p([](const ProgramFolder& folder) { folder.writePreferences(Stored); });
        const QString file = p.folder.path(QStringLiteral("Preferences.ini"));
        const TSettingForm& dialog = *p.forms.SettingForm;
        p.main->show();
        p.main->tbtnSettingClick();
        Edit(dialog);
        // Only the file is read-only; its folder stays writable.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
        Click(dialog, "btnOK");
        ::chmod(QFile::encodeName(file).constData(), 0644);
        QCOMPARE(OneMessage(), QStringLiteral("Unable to write to ") + file + QStringLiteral(".|Tessaly"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Error);
        QVERIFY(dialog.isVisible());
        // After the failure the dialog stays open and the main window stays disabled.
        QVERIFY(!p.main->isEnabled());
        // The output file has already been handed back to the main window, even though the write
        // failed.
        QCOMPARE(outputEdit(*p.main)->text(), QStringLiteral("/videos/edited.avi"));
        QCOMPARE(p.folder.readPreferences(), Stored);
        p.forms.SettingForm->btnCancelClick();
    }

    // SpeedButton1 browses with the main window's save dialog, SpeedButton2 chooses the temp folder;
    // a cancelled choice leaves the field alone.
    void speedButtons() {
        testing::Program p;
        const TSettingForm& dialog = *p.forms.SettingForm;
        auto* output = control<QLineEdit>(dialog, "edtOutputFile");
        auto* temp = control<QLineEdit>(dialog, "edtTempDir");
        output->setText(QStringLiteral("/before.avi"));
        temp->setText(QStringLiteral("/before/"));
        const QString work = p.folder.path(QStringLiteral("Work"));
        QVERIFY(QDir().mkpath(work));

        // An empty file name and no folder are what cancelled choices return, so both fields keep
        // their text.
        scripted().saveFileNext(QString());
        scripted().chooseFolderNext(std::nullopt);
        Click(dialog, "SpeedButton1");
        Click(dialog, "SpeedButton2");
        QCOMPARE(output->text(), QStringLiteral("/before.avi"));
        QCOMPARE(temp->text(), QStringLiteral("/before/"));

        scripted().saveFileNext(QStringLiteral("/videos/chosen.avi"));
        scripted().chooseFolderNext(work);
        Click(dialog, "SpeedButton1");
        Click(dialog, "SpeedButton2");
        QCOMPARE(output->text(), QStringLiteral("/videos/chosen.avi"));
        // The chosen folder gets a trailing slash added.
        QCOMPARE(temp->text(), work + QLatin1Char('/'));
        QCOMPARE(scripted().saveRequests.size(), 2);
        // Browsing uses the main window's SaveDialog1 filter.
        QCOMPARE(scripted().saveRequests[0].filter, p.main->SaveDialog1.filter);
        // The folder chooser carries the same title each time it opens.
        QCOMPARE(scripted().folderTitles,
                 (QStringList{"Select the output directory.", "Select the output directory."}));
    }
};

TESSALY_TEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"

#include "app/Forms.h"
#include "app/Main.h"
#include "prefs/Settings.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

using testing::dataRow;
using testing::OneMessage;
using testing::outputEdit;
using testing::ProgramFolder;
using testing::scripted;

namespace {
// The eight values as one text, for comparisons with readable failures.
QString Describe(const TSettingForm& form) {
    const GeneralSettings v = form.Values();
    return QStringLiteral("%1|%2|%3%4%5|%6%7%8")
        .arg(v.outputFile, v.tempDir)
        .arg(int(v.openDir))
        .arg(int(v.exit))
        .arg(int(v.turnOff))
        .arg(int(v.ask))
        .arg(int(v.overwrite))
        .arg(int(v.rename));
}

void Edit(TSettingForm& form) {
    form.edtOutputFile->setText(QStringLiteral("/videos/edited.avi"));
    form.edtTempDir->setText(QStringLiteral("/scratch/"));
    form.chkOpenDir->setChecked(false);
    form.chkExit->setChecked(true);
    form.chkTurnoff->setChecked(true);
    form.rdbOverWrite->setChecked(true);
}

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

    void readAtCreation_data() {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<QString>("expected"); // %1 = program folder
        dataRow("no file", QByteArray(), "|%1temp/|100|100");
        dataRow("stored values", Stored, "/videos/stored.avi|/tmp/work|100|001");
        dataRow("Ask and Rename both set: Rename wins", QByteArray("[Main]\nAsk=1\nRename=1\n"), "|%1temp/|100|001");
        dataRow("no policy at all", QByteArray("[Main]\nAsk=0\nOverwrite=0\nRename=0\n"), "|%1temp/|100|000");
        dataRow("2 and 0x10 are true; yes and empty are defaults",
                QByteArray("[Main]\nAuto Exit=2\nAuto Turn Off=0x10\nAuto Open Dir=yes\nAsk=\n"), "|%1temp/|111|100");
        dataRow("Default section is not read", QByteArray("[Default]\nOutput File=/d.avi\nAuto Exit=1\n"),
                "|%1temp/|100|100");
    }
    void readAtCreation() {
        QFETCH(QByteArray, preferences);
        QFETCH(QString, expected);
        ProgramFolder folder;
        if (!preferences.isEmpty())
            folder.writePreferences(preferences);
        TForms forms = CreateForms(folder.executablePath(), {});
        QCOMPARE(Describe(*forms.SettingForm), expected.arg(folder.folder()));
    }

    void showTakesTheMainWindowsOutputFile() {
        ProgramFolder folder;
        folder.writePreferences(Stored);
        TForms forms = CreateForms(folder.executablePath(), {});
        forms.MainForm->show();
        outputEdit(*forms.MainForm)->setText(QStringLiteral("/typed/on/main.avi"));
        forms.MainForm->tbtnSettingClick();
        QVERIFY(forms.SettingForm->isVisible());
        QVERIFY(!forms.MainForm->isEnabled());
        QCOMPARE(forms.SettingForm->edtOutputFile->text(), QStringLiteral("/typed/on/main.avi"));
        forms.SettingForm->btnCancelClick();
        QVERIFY(forms.MainForm->isEnabled());
    }

    void okWritesTheEightKeysInOrder() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TSettingForm& dialog = *forms.SettingForm;
        forms.MainForm->show();
        forms.MainForm->tbtnSettingClick();
        Edit(dialog);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        QVERIFY(dialog.isHidden());
        QVERIFY(forms.MainForm->isEnabled());
        QCOMPARE(outputEdit(*forms.MainForm)->text(), QStringLiteral("/videos/edited.avi"));
        QCOMPARE(folder.readPreferences(),
                 QByteArray("[Main]\nOutput File=/videos/edited.avi\nTemp Dir=/scratch/\nAuto Open Dir=0\nAuto Exit=1\n"
                            "Auto Turn Off=1\nAsk=0\nOverwrite=1\nRename=0\n"));
        QVERIFY(scripted().messages.isEmpty());
    }

    void cancelRestoresEveryField() {
        ProgramFolder folder;
        folder.writePreferences(Stored);
        TForms forms = CreateForms(folder.executablePath(), {});
        TSettingForm& dialog = *forms.SettingForm;
        forms.MainForm->show();
        outputEdit(*forms.MainForm)->setText(QStringLiteral("/main.avi"));
        forms.MainForm->tbtnSettingClick();
        const QString opened = Describe(dialog);
        Edit(dialog);
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        QVERIFY(dialog.isHidden());
        QVERIFY(forms.MainForm->isEnabled());
        QCOMPARE(Describe(dialog), opened);
        QVERIFY(dialog.rdbRename->isChecked());
        QCOMPARE(outputEdit(*forms.MainForm)->text(), QStringLiteral("/main.avi"));
        QCOMPARE(folder.readPreferences(), Stored);
    }

    void closeBoxNeitherWritesNorRestores_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close box") << false;
        QTest::newRow("Escape") << true;
    }
    void closeBoxNeitherWritesNorRestores() {
        QFETCH(bool, escape);
        ProgramFolder folder;
        folder.writePreferences(Stored);
        TForms forms = CreateForms(folder.executablePath(), {});
        TSettingForm& dialog = *forms.SettingForm;
        forms.MainForm->show();
        outputEdit(*forms.MainForm)->setText(QStringLiteral("/main.avi"));
        forms.MainForm->tbtnSettingClick();
        Edit(dialog);
        const QString edited = Describe(dialog);
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QVERIFY(dialog.close());
        QVERIFY(dialog.isHidden());
        QVERIFY(forms.MainForm->isEnabled());
        QCOMPARE(Describe(dialog), edited);
        QCOMPARE(dialog.edtTempDir->text(), QStringLiteral("/scratch/"));
        QCOMPARE(outputEdit(*forms.MainForm)->text(), QStringLiteral("/main.avi"));
        QCOMPARE(folder.readPreferences(), Stored);
        // The next opening takes the main window's output file again.
        forms.MainForm->tbtnSettingClick();
        QCOMPARE(dialog.edtOutputFile->text(), QStringLiteral("/main.avi"));
        dialog.btnCancelClick();
    }

    void enterPressesNoButton() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TSettingForm& dialog = *forms.SettingForm;
        for (QPushButton* button : {dialog.btnOK, dialog.btnCancel, dialog.btnDefault}) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
        forms.MainForm->show();
        forms.MainForm->tbtnSettingClick();
        dialog.edtTempDir->setText(QStringLiteral("/edited/"));
        QTest::keyClick(dialog.edtTempDir, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFile::exists(folder.path(QStringLiteral("Preferences.ini"))));
        dialog.btnCancelClick();
    }

    void loadDefault_data() {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<QString>("loaded");
        dataRow("Default section", Stored, "/videos/default.avi|/tmp/work|010|100");
        dataRow("no Default section",
                QByteArray("[Main]\nAuto Open Dir=1\nAuto Exit=1\nRename=1\nAsk=0\nTemp Dir=/t/\n"), "|/t/|000|100");
    }
    void loadDefault() {
        QFETCH(QByteArray, preferences);
        QFETCH(QString, loaded);
        ProgramFolder folder;
        folder.writePreferences(preferences);
        TForms forms = CreateForms(folder.executablePath(), {});
        TSettingForm& dialog = *forms.SettingForm;
        forms.MainForm->show();
        forms.MainForm->tbtnSettingClick();
        const QString opened = Describe(dialog);

        scripted().answerNext(platform::No);
        dialog.btnDefaultClick();
        QCOMPARE(OneMessage(), QStringLiteral("Are you sure to load the default preferences?|Load Default"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Question);
        QCOMPARE(scripted().messages[0].buttons, platform::MsgButtons(platform::Yes | platform::No));
        QCOMPARE(Describe(dialog), opened);

        scripted().answerNext(platform::Yes);
        dialog.btnDefaultClick();
        QCOMPARE(Describe(dialog), loaded);
        dialog.btnCancelClick();
        QCOMPARE(Describe(dialog), opened);
        QCOMPARE(folder.readPreferences(), preferences);

        forms.MainForm->tbtnSettingClick();
        scripted().answerNext(platform::Yes);
        dialog.btnDefaultClick();
        dialog.btnOKClick();
        QVERIFY(dialog.isHidden());
        TForms again = CreateForms(folder.executablePath(), {});
        QCOMPARE(Describe(*again.SettingForm), loaded);
    }

    // A program folder the user may not write keeps the settings per user (tst_installed); here the
    // file itself is read-only.
    void failedWriteKeepsTheDialogOpen() {
        ProgramFolder folder;
        folder.writePreferences(Stored);
        const QString file = folder.path(QStringLiteral("Preferences.ini"));
        TForms forms = CreateForms(folder.executablePath(), {});
        TSettingForm& dialog = *forms.SettingForm;
        forms.MainForm->show();
        forms.MainForm->tbtnSettingClick();
        Edit(dialog);
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
        dialog.btnOKClick();
        ::chmod(QFile::encodeName(file).constData(), 0644);
        QCOMPARE(OneMessage(), QStringLiteral("Unable to write to ") + file + QStringLiteral(".|Tessaly"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Error);
        QVERIFY(dialog.isVisible());
        QVERIFY(!forms.MainForm->isEnabled());
        QCOMPARE(outputEdit(*forms.MainForm)->text(), QStringLiteral("/videos/edited.avi"));
        QCOMPARE(folder.readPreferences(), Stored);
        dialog.btnCancelClick();
    }

    void speedButton1UsesTheMainSaveDialog() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TSettingForm& dialog = *forms.SettingForm;
        dialog.edtOutputFile->setText(QStringLiteral("/before.avi"));
        scripted().saveFileNext(QString());
        dialog.SpeedButton1->click();
        QCOMPARE(dialog.edtOutputFile->text(), QStringLiteral("/before.avi"));
        scripted().saveFileNext(QStringLiteral("/videos/chosen.avi"));
        dialog.SpeedButton1->click();
        QCOMPARE(dialog.edtOutputFile->text(), QStringLiteral("/videos/chosen.avi"));
        QCOMPARE(scripted().saveRequests.size(), 2);
        QCOMPARE(scripted().saveRequests[0].filter, forms.MainForm->SaveDialog1.filter);
    }

    void speedButton2ChoosesTheTempFolder() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TSettingForm& dialog = *forms.SettingForm;
        const QString work = folder.path(QStringLiteral("Work"));
        QVERIFY(QDir().mkpath(work));
        dialog.edtTempDir->setText(QStringLiteral("/before/"));
        scripted().chooseFolderNext(std::nullopt);
        dialog.SpeedButton2->click();
        QCOMPARE(dialog.edtTempDir->text(), QStringLiteral("/before/"));
        scripted().chooseFolderNext(work);
        dialog.SpeedButton2->click();
        QCOMPARE(dialog.edtTempDir->text(), work + QLatin1Char('/'));
        QCOMPARE(scripted().folderTitles,
                 (QStringList{"Select the output directory.", "Select the output directory."}));
    }

    void controlsAsLaidOut() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TSettingForm& dialog = *forms.SettingForm;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(dialog.size(), QSize(391, 380));
        QCOMPARE(dialog.edtOutputFile->geometry(), QRect(112, 16, 225, 21));
        QCOMPARE(dialog.SpeedButton2->geometry(), QRect(344, 48, 23, 22));
        QCOMPARE(dialog.gpbOverWrite->geometry(), QRect(16, 204, 353, 105));
        QCOMPARE(dialog.btnDefault->geometry(), QRect(16, 331, 89, 25));
        QCOMPARE(dialog.btnDefault->text(), QStringLiteral("&Load Default"));
        QCOMPARE(dialog.rdbRename->text(), QStringLiteral("Not overwrite (Rename to <Filename> + Index"));
        QCOMPARE(dialog.chkOpenDir->text(), QStringLiteral("Open the output directory when the task is completed. "));
        const QStringList order = {"btnOK",      "btnCancel",    "btnDefault", "edtOutputFile", "chkOpenDir", "chkExit",
                                   "chkTurnoff", "rdbOverWrite", "rdbRename",  "rdbAsk",        "edtTempDir"};
        QStringList chain;
        QWidget* widget = dialog.btnOK;
        while (chain.size() < order.size()) {
            if (order.contains(widget->objectName()) && !chain.contains(widget->objectName()))
                chain << widget->objectName();
            widget = widget->nextInFocusChain();
            if (widget == dialog.btnOK)
                break;
        }
        QCOMPARE(chain, order);
    }
};

TESSALY_TEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"

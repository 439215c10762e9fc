#include "app/Forms.h"
#include "app/Main.h"
#include "prefs/IniFile.h"
#include "profiles/OptionBuilder.h"
#include "profiles/OutputSettings.h"
#include "profiles/ProfileSections.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

using testing::comboItems;
using testing::dataRow;
using testing::OneMessage;
using testing::profileBox;
using testing::ProgramFolder;
using testing::scripted;

namespace {
// Eleven sections; "MP3 Encode" preselects the bitrate mode, so the bitrate box shows.
const QByteArray Full =
    "[Main]\nType=avi\n"
    "[Video Codec]\nItems=2\nCaption0=MPEG-4\nCaption1=WMV\nvalue0=mpeg4\nvalue1=wmv2\nIndex=1\n"
    "Description=Video compression.\n"
    "[Video Size]\nItems=2\nCaption0=320 x 240\nCaption1=640 x 480\nvalue0=320:240\nvalue1=640:480\n"
    "Index=0\n"
    "[Video Bitrate]\nItems=2\nCaption0=800\nCaption1=1200\nIndex=1\n"
    "[Aspect]\nItems=2\nCaption0=Auto\nCaption1=16:9\nvalue1=16/9\nIndex=0\n"
    "[Audio Codec]\nItems=3\nCaption0=MP3\nCaption1=PCM\nCaption2=MP2\nvalue2=mp2\nIndex=0\n"
    "[MP3 Encode]\nItems=2\nCaption0=VBR\nCaption1=CBR\nvalue0=vbr\nvalue1=cbr\nIndex=1\n"
    "Description=How MP3 is encoded.\n"
    "[VBR Quality]\nItems=2\nCaption0=High\nCaption1=Low\nvalue0=2\nvalue1=8\nIndex=0\n"
    "[ABR CBR Bitrate]\nItems=3\nCaption0=128\nCaption1=192\nCaption2=256\nvalue0=128\nvalue1=192\n"
    "value2=256\nIndex=1\n"
    "[Audio Bitrate]\nItems=2\nCaption0=128\nCaption1=160\nIndex=0\n"
    "[Sample Rate]\nItems=2\nCaption0=44100\nCaption1=48000\nIndex=0\n"
    "[Channels]\nItems=2\nCaption0=Mono\nCaption1=Stereo\nvalue0=1\nvalue1=2\nIndex=1\n"
    "Description=Number of channels.\n";

// Selects `name` on the main window as the user would.
void selectProfile(TMainForm& main, const QString& name) {
    profileBox(main)->setCurrentIndex(profileBox(main)->findText(name));
    main.cmbProfileChange();
}
} // namespace

class TestOutputSettings : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), 0); }

    void outputExtension_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("extension");
        QTest::newRow("no Main section") << QByteArray("[Video Codec]\nItems=1\n") << ".avi";
        QTest::newRow("Type=mpg") << QByteArray("[Main]\nType=mpg\n") << ".mpg";
        QTest::newRow("quoted type") << QByteArray("[main]\ntype= \"wmv\" \n") << ".wmv";
    }
    void outputExtension() {
        QFETCH(QByteArray, content);
        QFETCH(QString, extension);
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("P.bpf"), content);
        TForms forms = CreateForms(folder.executablePath(), {});
        QCOMPARE(forms.opSettingForm->OutputExtension, QString());
        selectProfile(*forms.MainForm, QStringLiteral("P"));
        QCOMPARE(forms.opSettingForm->OutputExtension, extension);
        QCOMPARE(forms.opSettingForm->CurrentProfilePath, folder.path(QStringLiteral("Profiles/P.bpf")));
    }

    void choicesAndSelection_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("text");
        dataRow("three items, one caption", QByteArray("Items=3\nCaption0=800\nIndex=0\n"), QStringList{"800", "", ""},
                0, "800");
        dataRow("items in hexadecimal", QByteArray("Items=0x2\nCaption0=1\nCaption1=2\nIndex=1\n"),
                QStringList{"1", "2"}, 1, "2");
        dataRow("index equal to items", QByteArray("Items=2\nCaption0=1\nCaption1=2\nIndex=2\n"), QStringList{"1", "2"},
                -1, "");
        dataRow("no index", QByteArray("Items=1\nCaption0=1\n"), QStringList{"1"}, -1, "");
        dataRow("negative items", QByteArray("Items=-4\nCaption0=1\nIndex=0\n"), QStringList{}, -1, "");
        dataRow("extra captions ignored", QByteArray("Items=1\nCaption0=1\nCaption1=2\nIndex=0\n"), QStringList{"1"}, 0,
                "1");
        dataRow("items not a number", QByteArray("Items=two\nCaption0=1\nIndex=0\n"), QStringList{}, -1, "");
    }
    void choicesAndSelection() {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, choices);
        QFETCH(int, selected);
        QFETCH(QString, text);
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("P.bpf"), "[Video Bitrate]\n" + section);
        TForms forms = CreateForms(folder.executablePath(), {});
        forms.opSettingForm->cmbVbitrate->setEditText(QStringLiteral("typed before"));
        selectProfile(*forms.MainForm, QStringLiteral("P"));
        QComboBox* box = forms.opSettingForm->cmbVbitrate; // editable: the caption goes into the edit field
        QCOMPARE(comboItems(box), choices);
        QCOMPARE(box->currentIndex(), selected);
        QCOMPARE(box->currentText(), text);
    }

    void absurdItemCountDoesNotFreeze() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("P.bpf"), "[Channels]\nItems=0x7FFFFFFF\nCaption0=Mono\nIndex=0\n");
        TForms forms = CreateForms(folder.executablePath(), {});
        selectProfile(*forms.MainForm, QStringLiteral("P"));
        QCOMPARE(forms.opSettingForm->cmbChannels->itemText(0), QStringLiteral("Mono"));
        QVERIFY(forms.opSettingForm->cmbChannels->count() <= 4096);
    }

    void dottedAndCapitalNamesAreListed() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("Web.small.bpf"), "[Main]\nType=flv\n");
        folder.writeProfile(QStringLiteral("LOUD.BPF"), "[Main]\nType=mpg\n");
        folder.writeProfile(QStringLiteral("Old.bpf.bak"), "[Main]\nType=bad\n");
        TForms forms = CreateForms(folder.executablePath(), {});
        QCOMPARE(comboItems(profileBox(*forms.MainForm)), (QStringList{"LOUD", "Web.small"}));
        selectProfile(*forms.MainForm, QStringLiteral("Web.small"));
        QCOMPARE(forms.opSettingForm->CurrentProfilePath, folder.path(QStringLiteral("Profiles/Web.small.bpf")));
        QCOMPARE(forms.opSettingForm->OutputExtension, QStringLiteral(".flv"));
    }

    void deletedProfileLeavesTheDialogAlone() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("A.bpf"),
                            "[Main]\nType=mpg\n[Channels]\nItems=1\nCaption0=A-mono\nIndex=0\n");
        folder.writeProfile(QStringLiteral("B.bpf"),
                            "[Main]\nType=wmv\n[Channels]\nItems=1\nCaption0=B-mono\nIndex=0\n");
        TForms forms = CreateForms(folder.executablePath(), {});
        TopSettingForm& dialog = *forms.opSettingForm;
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        QVERIFY(QFile::remove(folder.path(QStringLiteral("Profiles/A.bpf"))));
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        QCOMPARE(dialog.cmbChannels->currentText(), QStringLiteral("A-mono"));
        selectProfile(*forms.MainForm, QStringLiteral("B"));
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        QCOMPARE(dialog.cmbChannels->currentText(), QStringLiteral("B-mono"));
        QCOMPARE(dialog.OutputExtension, QStringLiteral(".wmv"));
        QCOMPARE(dialog.CurrentProfilePath, folder.path(QStringLiteral("Profiles/B.bpf")));
    }

    void manualSizeSurvivesLoads() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("A.bpf"), Full);
        TForms forms = CreateForms(folder.executablePath(), {});
        TopSettingForm& dialog = *forms.opSettingForm;
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        dialog.rdbManualSize->setChecked(true);
        dialog.edtWidth->setText(QStringLiteral("720"));
        dialog.edtHeight->setText(QStringLiteral("576"));
        dialog.cmbVideoSize->setCurrentIndex(1);
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        QVERIFY(dialog.rdbManualSize->isChecked());
        QVERIFY(!dialog.rdbSelectSize->isChecked());
        QCOMPARE(dialog.edtWidth->text(), QStringLiteral("720"));
        QCOMPARE(dialog.cmbVideoSize->currentIndex(), 0);
        const QString path = forms.MainForm->ProfilePath();
        QCOMPARE(forms.MainForm->BuildOutputSize(path), QStringLiteral("720:576"));
        QVERIFY(forms.MainForm->BuildEncoderOptions(path).contains(QStringLiteral(" -vf scale=720:576 ")));
    }

    void noProfileAtAll() {
        ProgramFolder folder;
        folder.writePreferences("[Main]\nProfile=0\n");
        TForms forms = CreateForms(folder.executablePath(), {});
        forms.MainForm->show();
        QCOMPARE(profileBox(*forms.MainForm)->count(), 0);
        QCOMPARE(forms.opSettingForm->OutputExtension, QString());
        QCOMPARE(forms.opSettingForm->cmbVcodec->count(), 0);
        const QString path = forms.MainForm->ProfilePath();
        QCOMPARE(forms.MainForm->BuildOutputSize(path), QStringLiteral("224"));
        QCOMPARE(forms.MainForm->BuildEncoderOptions(path),
                 QStringLiteral(" -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=:mbd=2:aspect=16:9 -oac lavc -lavcopts "
                                "acodec=ac3:abitrate= -channels 2 -vf scale=640:480 -srate "));
    }

    void firstShowLoadsTheStoredProfile() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("A.bpf"), "[Main]\nType=mpg\n");
        folder.writeProfile(QStringLiteral("B.bpf"), Full);
        folder.writePreferences("[Main]\nProfile=1\n");
        TForms forms = CreateForms(folder.executablePath(), {});
        forms.MainForm->show();
        QCOMPARE(forms.opSettingForm->CurrentProfilePath, folder.path(QStringLiteral("Profiles/B.bpf")));
        QCOMPARE(forms.opSettingForm->cmbVcodec->currentText(), QStringLiteral("WMV"));
    }

    void firstStartPicksThePlaysEverywhereProfile() {
        ProgramFolder folder;
        folder.copyShippedProfiles();
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        main.show();
        QCOMPARE(profileBox(main)->currentIndex(), 0);
        const TIniFile profile(main.ProfilePath());
        const TopSettingForm& dialog = *forms.opSettingForm;
        QCOMPARE(LookUpProfileValue(profile, profile::VideoCodec, dialog.cmbVcodec->currentIndex(), QString()),
                 QStringLiteral("libx264"));
        QCOMPARE(LookUpProfileValue(profile, profile::AudioCodec, dialog.cmbAcodec->currentIndex(), QString()),
                 QStringLiteral("aac"));
        QCOMPARE(dialog.OutputExtension, QStringLiteral(".mp4"));
        scripted().saveFileNext(QString());
        main.bbtnBrowserClick();
        QCOMPARE(scripted().saveRequests.value(0).defaultSuffix, QStringLiteral("mp4"));
    }

    // Every caption of every shipped profile reads in full in its closed box, and a longer caption
    // of another profile in the open list.
    void captionsReadInFull() {
        ProgramFolder folder;
        folder.copyShippedProfiles();
        folder.writeProfile(QStringLiteral("~long.bpf"), "[Channels]\nItems=1\nCaption0=" + QByteArray(40, 'W') + "\n");
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        for (int p = 0; p + 1 < profileBox(main)->count(); ++p) {
            profileBox(main)->setCurrentIndex(p);
            main.cmbProfileChange();
            for (QComboBox* box : forms.opSettingForm->findChildren<QComboBox*>()) {
                QStyleOptionComboBox option;
                option.initFrom(box);
                option.editable = box->isEditable();
                // The closed box draws its text one pixel in from each side of the edit field.
                const int room = box->style()
                                     ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                                     .width() -
                                 2;
                for (int i = 0; i < box->count(); ++i)
                    QVERIFY2(box->fontMetrics().horizontalAdvance(box->itemText(i)) <= room,
                             qPrintable(profileBox(main)->currentText() + QStringLiteral(": ") + box->itemText(i)));
            }
        }
        profileBox(main)->setCurrentIndex(profileBox(main)->count() - 1);
        main.cmbProfileChange();
        QComboBox* channels = forms.opSettingForm->cmbChannels;
        QVERIFY(channels->view()->minimumWidth() > channels->fontMetrics().horizontalAdvance(channels->itemText(0)));
    }

    void loadRunsBothChangeRules() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("A.bpf"), Full);
        TForms forms = CreateForms(folder.executablePath(), {});
        TopSettingForm& dialog = *forms.opSettingForm;
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        QVERIFY(!dialog.panMP3->isHidden());
        QVERIFY(dialog.panLavc->isHidden());
        QVERIFY(!dialog.cmbBitrate->isHidden());
        QVERIFY(!dialog.labBitrate->isHidden());
        QVERIFY(dialog.cmbQuality->isHidden());
        QCOMPARE(dialog.cmbBitrate->geometry(), dialog.cmbQuality->geometry());
        QCOMPARE(dialog.memDescription->toPlainText(), QStringLiteral("How MP3 is encoded.\nCurrent Value: CBR"));

        dialog.cmbEncodeTo->setCurrentIndex(0);
        QVERIFY(!dialog.cmbQuality->isHidden());
        QVERIFY(dialog.cmbBitrate->isHidden());
        dialog.cmbAcodec->setCurrentIndex(1);
        QVERIFY(dialog.panMP3->isHidden());
        QVERIFY(!dialog.panLavc->isHidden());
        QCOMPARE(dialog.memDescription->toPlainText(), QStringLiteral("\nCurrent Value: PCM"));
    }

    void enteringABoxDescribesIt() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("A.bpf"), Full);
        TForms forms = CreateForms(folder.executablePath(), {});
        TopSettingForm& dialog = *forms.opSettingForm;
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        forms.MainForm->show();
        forms.MainForm->bbtnSettingClick();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        dialog.cmbChannels->setFocus();
        QTRY_COMPARE(dialog.memDescription->toPlainText(),
                     QStringLiteral("Number of channels.\nCurrent Value: Stereo"));
        dialog.cmbVbitrate->setEditText(QStringLiteral("999"));
        dialog.cmbVbitrate->setFocus();
        QTRY_COMPARE(dialog.memDescription->toPlainText(), QStringLiteral("\nCurrent Value: 999"));
        dialog.btnCancelClick();
    }

    void okChecks_data() {
        QTest::addColumn<QString>("vbitrate");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("srate");
        QTest::addColumn<QString>("abitrate");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        const QString bitrateTitle = QStringLiteral("Invalid Video Bitrate");
        const QString bitrateText = QStringLiteral("The video bitrate is invalid.");
        dataRow("all valid", "1200", false, "", "", "44100", "128", "", "", "");
        dataRow("leading blanks pass", "   1500", false, "", "", "44100", "128", "", "", "");
        dataRow("-1 passes", "-1", false, "", "", "44100", "128", "", "", "");
        dataRow("hex passes", "$5DC", false, "", "", "44100", "128", "", "", "");
        dataRow("trailing blank fails", "1500 ", false, "", "", "44100", "128", bitrateTitle, bitrateText,
                "cmbVbitrate");
        dataRow("empty fails", "", false, "", "", "44100", "128", bitrateTitle, bitrateText, "cmbVbitrate");
        dataRow("listed size ignores the width", "1200", false, "x", "", "44100", "128", "", "", "");
        dataRow("manual width", "1200", true, "wide", "576", "44100", "128", "Invalid Width",
                "The output width is invalid.", "edtWidth");
        dataRow("manual height", "1200", true, "720", "", "44100", "128", "Invalid Height",
                "The output height is invalid.", "edtHeight");
        dataRow("video bitrate first", "x", true, "x", "x", "x", "x", bitrateTitle, bitrateText, "cmbVbitrate");
        dataRow("sample rate", "1200", true, "720", "576", "44.1", "x", "Invalid Sample Rate",
                "The sample rate is invalid.", "cmbSrate");
        dataRow("audio bitrate checked while MP3 hides it", "1200", false, "", "", "44100", "", "Invalid Audio Bitrate",
                "The Audio bitrate is invalid.", "cmbAbitrate");
    }
    void okChecks() {
        QFETCH(QString, vbitrate);
        QFETCH(bool, manual);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, srate);
        QFETCH(QString, abitrate);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("A.bpf"), Full);
        TForms forms = CreateForms(folder.executablePath(), {});
        TopSettingForm& dialog = *forms.opSettingForm;
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        forms.MainForm->show();
        forms.MainForm->bbtnSettingClick();
        QVERIFY(!forms.MainForm->isEnabled());
        dialog.cmbVbitrate->setEditText(vbitrate);
        (manual ? dialog.rdbManualSize : dialog.rdbSelectSize)->setChecked(true);
        dialog.edtWidth->setText(width);
        dialog.edtHeight->setText(height);
        dialog.cmbSrate->setEditText(srate);
        dialog.cmbAbitrate->setEditText(abitrate);
        QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        if (title.isEmpty()) {
            QVERIFY(scripted().messages.isEmpty());
            QVERIFY(dialog.isHidden());
            QVERIFY(forms.MainForm->isEnabled());
            QCOMPARE(dialog.cmbVbitrate->currentText(), vbitrate);
            return;
        }
        QCOMPARE(scripted().messages.size(), 1);
        const testing::ShownMessage& message = scripted().messages.first();
        QCOMPARE(message.title, title);
        QCOMPARE(message.text, text);
        QCOMPARE(message.icon, platform::MsgIcon::Information);
        QCOMPARE(message.buttons, platform::MsgButtons(platform::Ok));
        QCOMPARE(message.owner, &dialog);
        QVERIFY(dialog.isVisible());
        QVERIFY(!forms.MainForm->isEnabled());
        QCOMPARE(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), focus);
        dialog.btnCancelClick();
    }

    void mp2CorrectionThenSecondOk() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("A.bpf"), Full);
        TForms forms = CreateForms(folder.executablePath(), {});
        TopSettingForm& dialog = *forms.opSettingForm;
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        forms.MainForm->show();
        forms.MainForm->bbtnSettingClick();
        dialog.cmbAcodec->setCurrentIndex(2);
        dialog.cmbAbitrate->setEditText(QStringLiteral("160"));
        dialog.btnOKClick();
        QCOMPARE(OneMessage(),
                 QStringLiteral("The maximum value of audio bitrate for MP2 codec is 128|Invalid Audio Bitrate"));
        QCOMPARE(dialog.cmbAbitrate->currentText(), QStringLiteral("128"));
        QCOMPARE(dialog.focusWidget(), dialog.cmbAbitrate);
        QVERIFY(dialog.isVisible());
        dialog.btnOKClick();
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(dialog.isHidden());
        QVERIFY(forms.MainForm->isEnabled());
        QVERIFY(forms.MainForm->BuildEncoderOptions(forms.MainForm->ProfilePath())
                    .contains(QStringLiteral("-oac lavc -lavcopts acodec=mp2:abitrate=128 ")));
    }

    void cancelRestoresTheSnapshot() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("A.bpf"), Full);
        TForms forms = CreateForms(folder.executablePath(), {});
        TopSettingForm& dialog = *forms.opSettingForm;
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        forms.MainForm->show();
        const QString path = forms.MainForm->ProfilePath();
        const QString before = forms.MainForm->BuildEncoderOptions(path);
        forms.MainForm->bbtnSettingClick();
        dialog.rdbManualSize->setChecked(true);
        dialog.edtWidth->setText(QStringLiteral("100"));
        dialog.cmbVcodec->setCurrentIndex(0);
        dialog.cmbVbitrate->setEditText(QStringLiteral("5"));
        dialog.cmbAcodec->setCurrentIndex(1);   // PCM: the plain panel shows
        dialog.cmbEncodeTo->setCurrentIndex(0); // the quality box shows
        dialog.cmbBitrate->setCurrentIndex(2);
        dialog.cmbSrate->setEditText(QStringLiteral("8000"));
        dialog.cmbChannels->setCurrentIndex(0);
        QVERIFY(dialog.panMP3->isHidden());
        dialog.btnCancelClick();
        QVERIFY(dialog.isHidden());
        QVERIFY(forms.MainForm->isEnabled());
        QVERIFY(dialog.rdbSelectSize->isChecked());
        QVERIFY(!dialog.rdbManualSize->isChecked());
        QCOMPARE(dialog.edtWidth->text(), QString());
        QCOMPARE(dialog.cmbVcodec->currentIndex(), 1);
        QCOMPARE(dialog.cmbVbitrate->currentText(), QStringLiteral("1200"));
        QCOMPARE(dialog.cmbAcodec->currentText(), QStringLiteral("MP3"));
        QCOMPARE(dialog.cmbBitrate->currentIndex(), 1);
        QCOMPARE(dialog.cmbSrate->currentText(), QStringLiteral("44100"));
        // What shows matches the restored codec and mode.
        QVERIFY(!dialog.panMP3->isHidden());
        QVERIFY(dialog.panLavc->isHidden());
        QVERIFY(!dialog.cmbBitrate->isHidden());
        QVERIFY(dialog.cmbQuality->isHidden());
        QCOMPARE(forms.MainForm->BuildEncoderOptions(path), before);
    }

    void escapeCancels() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("A.bpf"), Full);
        TForms forms = CreateForms(folder.executablePath(), {});
        TopSettingForm& dialog = *forms.opSettingForm;
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        forms.MainForm->show();
        forms.MainForm->bbtnSettingClick();
        dialog.cmbChannels->setCurrentIndex(0);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isHidden());
        QVERIFY(forms.MainForm->isEnabled());
        QCOMPARE(dialog.cmbChannels->currentText(), QStringLiteral("Stereo"));
    }

    void closeBoxKeepsAnInvalidText() {
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("A.bpf"), Full);
        TForms forms = CreateForms(folder.executablePath(), {});
        TopSettingForm& dialog = *forms.opSettingForm;
        selectProfile(*forms.MainForm, QStringLiteral("A"));
        forms.MainForm->show();
        forms.MainForm->bbtnSettingClick();
        dialog.cmbVbitrate->setEditText(QStringLiteral("fast"));
        QVERIFY(dialog.close());
        QVERIFY(dialog.isHidden());
        QVERIFY(forms.MainForm->isEnabled());
        QVERIFY(scripted().messages.isEmpty());
        QCOMPARE(dialog.cmbVbitrate->currentText(), QStringLiteral("fast"));
        QVERIFY(forms.MainForm->BuildEncoderOptions(forms.MainForm->ProfilePath())
                    .contains(QStringLiteral("vcodec=wmv2:vbitrate=fast:mbd=2:")));
    }

    void controlsAsLaidOut() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TopSettingForm& dialog = *forms.opSettingForm;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Output Settings"));
        QCOMPARE(dialog.size(), QSize(413, 473));
        QVERIFY(dialog.rdbSelectSize->isChecked());
        QCOMPARE(dialog.cmbVcodec->geometry(), QRect(87, 24, 303, 21));
        QCOMPARE(dialog.panMP3->geometry(), QRect(6, 251, 377, 46));
        QCOMPARE(dialog.panLavc->geometry(), QRect(6, 251, 377, 39));
        QCOMPARE(dialog.btnCancel->geometry(), QRect(304, 437, 75, 25));
        const QStringList editable = {"cmbVbitrate", "cmbBitrate", "cmbAbitrate", "cmbSrate"};
        const QStringList hints = {"Video Codec",   "Video Size",  "Video Bitrate", "Aspect",
                                   "Audio Codec",   "MP3 Encode",  "VBR Quality",   "ABR CBR Bitrate",
                                   "Audio Bitrate", "Sample Rate", "Channels"};
        const QStringList names = {"cmbVcodec",   "cmbVideoSize", "cmbVbitrate", "cmbAspect",
                                   "cmbAcodec",   "cmbEncodeTo",  "cmbQuality",  "cmbBitrate",
                                   "cmbAbitrate", "cmbSrate",     "cmbChannels"};
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto* box = dialog.findChild<QComboBox*>(names[i]);
            QVERIFY2(box, qPrintable(names[i]));
            QCOMPARE(box->toolTip(), hints[i]);
            QCOMPARE(box->isEditable(), editable.contains(names[i]));
        }
        // The keyboard order, starting at the first box.
        const QStringList order = {"cmbVcodec",      "cmbVbitrate", "cmbAspect",  "rdbSelectSize", "cmbVideoSize",
                                   "rdbManualSize",  "edtWidth",    "edtHeight",  "cmbAcodec",     "cmbAbitrate",
                                   "cmbEncodeTo",    "cmbQuality",  "cmbBitrate", "cmbChannels",   "cmbSrate",
                                   "memDescription", "btnOK",       "btnCancel"};
        // Widgets without a name of their own (the edit fields inside the boxes, labels) are skipped.
        QStringList chain;
        QWidget* widget = dialog.cmbVcodec;
        while (chain.size() < order.size()) {
            if (order.contains(widget->objectName()) && !chain.contains(widget->objectName()))
                chain << widget->objectName();
            widget = widget->nextInFocusChain();
            if (widget == dialog.cmbVcodec)
                break;
        }
        QCOMPARE(chain, order);
    }
};

TESSALY_TEST_MAIN(TestOutputSettings)
#include "tst_output_settings.moc"

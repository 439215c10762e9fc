/*
 * Drives the Output Settings dialog through the main window of a program built on a prepared
 * folder. Tests write profiles into that folder, select one through the profile box and
 * cmbProfileChange, open the dialog with bbtnSettingClick, and then read both the dialog's widgets
 * and the option text BuildEncoderOptions builds from them. ReadSectionChoices, FirstFailedCheck
 * and LookUpProfileValue are also called directly with data rows. Message boxes and save dialogs
 * go through scripted(): init resets it, and cleanup requires that no queued answer is left
 * unused, so every test must use each answer it queues.
 */
#include "app/Forms.h"
#include "app/Main.h"
#include "prefs/IniFile.h"
#include "profiles/OptionBuilder.h"
#include "profiles/OutputSettings.h"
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
#include <QTemporaryDir>
#include <QTest>

using testing::comboItems;
using testing::control;
using testing::dataRow;
using testing::OneMessage;
using testing::profileBox;
using testing::ProgramFolder;
using testing::scripted;

namespace {
// The eleven sections a profile had before the loudness and the joins; "MP3 Encode" preselects the bitrate mode, so the
// bitrate box shows.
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
    // The change handler is called explicitly after the index is set; a name that is not listed
    // gives findText -1 and clears the selection.
    profileBox(main)->setCurrentIndex(profileBox(main)->findText(name));
    main.cmbProfileChange();
}

QComboBox* box(const QWidget& dialog, const char* name) {
    return control<QComboBox>(dialog, name);
}
// isHidden reports only an explicit hide, so this answers for a widget inside the dialog even
// while the dialog itself is closed.
bool shown(const QWidget& dialog, const char* name) {
    return !control<QWidget>(dialog, name)->isHidden();
}

// A shown window with the profile A.bpf = Full selected and the Output Settings dialog open.
struct OpenDialog : testing::Program {
    // The folder callback writes A.bpf; the window is then shown, A is selected and the Settings
    // button opens the dialog, in that order.
    OpenDialog() : Program([](const ProgramFolder& folder) { folder.writeProfile(QStringLiteral("A.bpf"), Full); }) {
        main->show();
        selectProfile(*main, QStringLiteral("A"));
        main->bbtnSettingClick();
    }
    TopSettingForm& dialog() const { return *forms.opSettingForm; }
    // Builds the option text from the profile the main window currently points at, so it reflects
    // the dialog's values at the moment it is called.
    QString options() const { return main->BuildEncoderOptions(main->ProfilePath()); }
};
} // namespace

class TestOutputSettings : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }
    // Any answer queued with scripted() that the code under test never asked for fails the test
    // here.
    void cleanup() { QCOMPARE(scripted().pendingAnswers(), 0); }

    void outputExtension_data() {
        testing::columns<QString, QByteArray, QString>({"file", "content", "extension"});
        // With no Main section the extension falls back to .avi; the next rows show that section
        // and key names ignore case and that spaces and quotes around the value are dropped.
        dataRow("no Main section", "P.bpf", QByteArray("[Video Codec]\nItems=1\n"), ".avi");
        dataRow("Type=mpg", "P.bpf", QByteArray("[Main]\nType=mpg\n"), ".mpg");
        dataRow("quoted type", "P.bpf", QByteArray("[main]\ntype= \"wmv\" \n"), ".wmv");
        dataRow("dotted name", "Web.small.bpf", QByteArray("[Main]\nType=flv\n"), ".flv");
    }
    void outputExtension() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        testing::Program p([&](const ProgramFolder& folder) { folder.writeProfile(file, content); });
        // Before any profile is selected the extension is empty.
        QCOMPARE(p.forms.opSettingForm->OutputExtension, QString());
        // chopped(4) removes only the final ".bpf", so "Web.small.bpf" is listed as "Web.small".
        selectProfile(*p.main, file.chopped(4));
        QTEST(p.forms.opSettingForm->OutputExtension, "extension");
        QCOMPARE(p.forms.opSettingForm->CurrentProfilePath, p.folder.path(QStringLiteral("Profiles/") + file));
    }

    void sectionChoices_data() {
        testing::columns<QByteArray, QStringList, int>({"section", "captions", "index"});
        // Items sets the number of entries; captions missing from the file become empty strings.
        dataRow("three items, one caption", QByteArray("Items=3\nCaption0=800\nIndex=0\n"), QStringList{"800", "", ""},
                0);
        dataRow("items in hexadecimal", QByteArray("Items=0x2\nCaption0=1\nCaption1=2\nIndex=1\n"),
                QStringList{"1", "2"}, 1);
        // A valid Index lies from 0 to Items - 1, so an Index equal to Items reads as -1, no
        // selection, just as a negative or missing Index does.
        dataRow("index equal to items", QByteArray("Items=2\nCaption0=1\nCaption1=2\nIndex=2\n"), QStringList{"1", "2"},
                -1);
        dataRow("negative index", QByteArray("Items=1\nCaption0=1\nIndex=-3\n"), QStringList{"1"}, -1);
        dataRow("no index", QByteArray("Items=1\nCaption0=1\n"), QStringList{"1"}, -1);
        dataRow("negative items", QByteArray("Items=-4\nCaption0=1\nIndex=0\n"), QStringList{}, -1);
        dataRow("extra captions ignored", QByteArray("Items=1\nCaption0=1\nCaption1=2\nIndex=0\n"), QStringList{"1"},
                0);
        dataRow("items not a number", QByteArray("Items=two\nCaption0=1\nIndex=0\n"), QStringList{}, -1);
        // 0x7FFFFFFF is cut to 4096 entries: "Mono" and 4095 empty captions, with Index 0 still
        // valid.
        dataRow("an absurd count is cut", QByteArray("Items=0x7FFFFFFF\nCaption0=Mono\nIndex=0\n"),
                QStringList{"Mono"} + QStringList(4095, QString()), 0);
        dataRow("no section", QByteArray(), QStringList{}, -1);
    }
    void sectionChoices() {
        QFETCH(QByteArray, section);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("P.bpf"));
        // The [Other] section after it, with Items=9 and Index=1, would change the result if
        // reading ran past [Channels].
        testing::writeFile(path, "[Channels]\n" + section + "[Other]\nItems=9\nIndex=1\n");
        const SectionChoices read = ReadSectionChoices(TIniFile(path), ProfileSetting::Channels);
        QTEST(read.captions, "captions");
        QTEST(read.index, "index");
    }

    // A load replaces each box's list and selection, an editable box's typed text included, but
    // not the size mode and the manual size.
    void loadKeepsOnlyTheSize() {
        testing::Program p([](const ProgramFolder& folder) {
            folder.writeProfile(QStringLiteral("A.bpf"), Full);
            // B has only a Video Bitrate section, and its Index=2 lies outside its two items.
            folder.writeProfile(QStringLiteral("B.bpf"), "[Video Bitrate]\nItems=2\nCaption0=1\nCaption1=2\nIndex=2\n");
        });
        const TopSettingForm& dialog = *p.forms.opSettingForm;
        selectProfile(*p.main, QStringLiteral("A"));
        // Typed texts in editable boxes, plus a manual size, set before B is loaded.
        box(dialog, "cmbVbitrate")->setEditText(QStringLiteral("typed"));
        box(dialog, "cmbSrate")->setEditText(QStringLiteral("typed"));
        control<QRadioButton>(dialog, "rdbManualSize")->setChecked(true);
        control<QLineEdit>(dialog, "edtWidth")->setText(QStringLiteral("720"));
        control<QLineEdit>(dialog, "edtHeight")->setText(QStringLiteral("576"));
        selectProfile(*p.main, QStringLiteral("B"));
        QCOMPARE(comboItems(box(dialog, "cmbVbitrate")), (QStringList{"1", "2"}));
        // B's out-of-range Index gives no selection, and the typed "typed" is gone too.
        QCOMPARE(box(dialog, "cmbVbitrate")->currentText(), QString());
        QCOMPARE(box(dialog, "cmbSrate")->currentText(), QString()); // no section in B
        QCOMPARE(box(dialog, "cmbVcodec")->count(), 0);
        // The manual size mode chosen under A survives loading B, and the option text below uses
        // the 720:576 typed under A.
        QVERIFY(!control<QRadioButton>(dialog, "rdbSelectSize")->isChecked());
        const QString path = p.main->ProfilePath();
        QVERIFY(p.main->BuildEncoderOptions(path).contains(QStringLiteral(" -vf scale=720:576 ")));
    }

    void deletedProfileLeavesTheDialogAlone() {
        testing::Program p([](const ProgramFolder& folder) {
            folder.writeProfile(QStringLiteral("A.bpf"),
                                "[Main]\nType=mpg\n[Channels]\nItems=1\nCaption0=A-mono\nIndex=0\n");
            folder.writeProfile(QStringLiteral("B.bpf"),
                                "[Main]\nType=wmv\n[Channels]\nItems=1\nCaption0=B-mono\nIndex=0\n");
        });
        const TopSettingForm& dialog = *p.forms.opSettingForm;
        selectProfile(*p.main, QStringLiteral("A"));
        // Selecting A again after its file is removed leaves A's values in place.
        QVERIFY(QFile::remove(p.folder.path(QStringLiteral("Profiles/A.bpf"))));
        selectProfile(*p.main, QStringLiteral("A"));
        QCOMPARE(box(dialog, "cmbChannels")->currentText(), QStringLiteral("A-mono"));
        // After B is loaded and the missing A is selected again, B's caption, extension and path
        // remain.
        selectProfile(*p.main, QStringLiteral("B"));
        selectProfile(*p.main, QStringLiteral("A"));
        QCOMPARE(box(dialog, "cmbChannels")->currentText(), QStringLiteral("B-mono"));
        QCOMPARE(dialog.OutputExtension, QStringLiteral(".wmv"));
        QCOMPARE(dialog.CurrentProfilePath, p.folder.path(QStringLiteral("Profiles/B.bpf")));
    }

    void firstStartPicksThePlaysEverywhereProfile() {
        // copyShippedProfiles puts the shipped profiles in the folder; the first list entry is
        // selected on first start.
        testing::Program p([](const ProgramFolder& folder) { folder.copyShippedProfiles(); });
        TMainForm& main = *p.main;
        main.show();
        QCOMPARE(profileBox(main)->currentIndex(), 0);
        const TIniFile profile(main.ProfilePath());
        const OutputSettingsState values = p.forms.opSettingForm->Values();
        // Position -1 would read value-1, so these lookups check what the first profile
        // preselects: libx264 video and aac audio.
        QCOMPARE(LookUpProfileValue(profile, ProfileSetting::VideoCodec, values[ProfileSetting::VideoCodec].position,
                                    QString()),
                 QStringLiteral("libx264"));
        QCOMPARE(LookUpProfileValue(profile, ProfileSetting::AudioCodec, values[ProfileSetting::AudioCodec].position,
                                    QString()),
                 QStringLiteral("aac"));
        QCOMPARE(p.forms.opSettingForm->OutputExtension, QStringLiteral(".mp4"));
        // Queues an empty file name as the answer to the save dialog the Browse button opens, and
        // only the request's default suffix, without its dot, is checked.
        scripted().saveFileNext(QString());
        main.bbtnBrowserClick();
        QCOMPARE(scripted().saveRequests.value(0).defaultSuffix, QStringLiteral("mp4"));
    }

    // Every caption of every shipped profile reads in full in its closed box, and a longer caption
    // of another profile in the open list.
    void captionsReadInFull() {
        testing::Program p([](const ProgramFolder& folder) {
            folder.copyShippedProfiles();
            // The 40-character caption is wider than a closed box leaves room for, so only the
            // open list is tested against it.
            folder.writeProfile(QStringLiteral("~long.bpf"),
                                "[Channels]\nItems=1\nCaption0=" + QByteArray(40, 'W') + "\n");
        });
        TMainForm& main = *p.main;
        for (int i = 0; i + 1 < profileBox(main)->count(); ++i) {
            profileBox(main)->setCurrentIndex(i);
            main.cmbProfileChange();
            for (QComboBox* box : p.forms.opSettingForm->findChildren<QComboBox*>()) {
                QStyleOptionComboBox option;
                option.initFrom(box);
                // The edit field's width depends on whether the box is editable, so the option has
                // to say so.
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
        QComboBox* channels = box(*p.forms.opSettingForm, "cmbChannels");
        // The open list's minimum width exceeds the long caption's width, so it reads in full.
        QVERIFY(channels->view()->minimumWidth() > channels->fontMetrics().horizontalAdvance(channels->itemText(0)));
    }

    // Every shipped profile offers the loudness and the joins with as recorded and cut preselected, so
    // its option text is what it was without them, and each other choice adds its value. A copying
    // profile cannot fade: its joins box is off, and a click on it says why.
    void shippedLoudnessAndJoins_data() {
        QTest::addColumn<QString>("profile");
        // A throwaway program is built here only to list the shipped profile names, giving one
        // data row for each name.
        const testing::Program p([](const ProgramFolder& folder) { folder.copyShippedProfiles(); });
        for (const QString& name : comboItems(profileBox(*p.main)))
            QTest::newRow(qPrintable(name)) << name;
    }
    void shippedLoudnessAndJoins() {
        QFETCH(QString, profile);
        testing::Program p([](const ProgramFolder& folder) { folder.copyShippedProfiles(); });
        p.main->show();
        selectProfile(*p.main, profile);
        p.main->bbtnSettingClick();
        TopSettingForm& dialog = *p.forms.opSettingForm;
        QComboBox* loudness = box(dialog, "cmbLoudness");
        QComboBox* joins = box(dialog, "cmbJoins");
        QCOMPARE(comboItems(loudness), (QStringList{"As recorded", "Even, -16 LUFS (phones and streaming)",
                                                    "Even, -23 LUFS (EBU R128, broadcast)"}));
        QCOMPARE(comboItems(joins), (QStringList{"Cut", "Fade through black"}));
        QCOMPARE(loudness->currentIndex(), 0);
        QCOMPARE(joins->currentIndex(), 0);
        // A copying profile's joins box is disabled, while its loudness box stays enabled.
        const bool copies = dialog.Values().copies;
        QVERIFY(loudness->isEnabled());
        QCOMPARE(joins->isEnabled(), !copies);
        const QString path = p.main->ProfilePath();
        if (copies) {
            // A click on the disabled joins box still fills the description, from the profile's
            // Joins Description followed by the current caption.
            QTest::mouseClick(joins, Qt::LeftButton);
            const QString why = TIniFile(path).ReadString(QStringLiteral("Joins"), QStringLiteral("Description"), {});
            QVERIFY2(why.contains(QStringLiteral("re-encoded")), qPrintable(why));
            QCOMPARE(control<QPlainTextEdit>(dialog, "memDescription")->toPlainText(),
                     why + QStringLiteral("\nCurrent Value: Cut"));
        }
        // With both boxes at index 0, neither -loudness nor -joins appears.
        const QString plain = p.main->BuildEncoderOptions(path);
        QVERIFY2(!plain.contains(QStringLiteral("-loudness")) && !plain.contains(QStringLiteral("-joins")),
                 qPrintable(plain));
        const QString fade = copies ? QString() : QStringLiteral(" -joins fade");
        // The joins box is changed before the loudness box, yet in the text the loudness always
        // comes first; a copying profile never gets the fade.
        joins->setCurrentIndex(1);
        loudness->setCurrentIndex(1);
        QCOMPARE(p.main->BuildEncoderOptions(path), plain + QStringLiteral(" -loudness -16") + fade);
        loudness->setCurrentIndex(2);
        QCOMPARE(p.main->BuildEncoderOptions(path), plain + QStringLiteral(" -loudness -23") + fade);
        dialog.btnCancelClick();
    }

    // A profile saved before the loudness and the joins loads without a word: its sound stays as
    // recorded and its joins cut.
    void earlierProfileLoadsAsRecordedAndCut() {
        OpenDialog w;
        QVERIFY(scripted().messages.isEmpty());
        // Full has no Loudness or Joins section, so both boxes stay empty, no message is shown,
        // and the text still ends with the sample rate.
        QCOMPARE(box(w.dialog(), "cmbLoudness")->count(), 0);
        QCOMPARE(box(w.dialog(), "cmbJoins")->count(), 0);
        QVERIFY2(w.options().endsWith(QStringLiteral(" -srate 44100")), qPrintable(w.options()));
        w.dialog().btnCancelClick();
    }

    void loadRunsBothChangeRules() {
        OpenDialog w;
        const TopSettingForm& dialog = w.dialog();
        // Full selects CBR in MP3 Encode and MP3 in Audio Codec, so right after the load the MP3
        // panel and the bitrate box show and the quality box does not.
        QVERIFY(shown(dialog, "panMP3"));
        QVERIFY(!shown(dialog, "panLavc"));
        QVERIFY(shown(dialog, "cmbBitrate"));
        QVERIFY(shown(dialog, "labBitrate"));
        QVERIFY(!shown(dialog, "cmbQuality"));
        auto* description = control<QPlainTextEdit>(dialog, "memDescription");
        // The description takes the section's Description line followed by "Current Value:" and
        // the selected caption.
        QCOMPARE(description->toPlainText(), QStringLiteral("How MP3 is encoded.\nCurrent Value: CBR"));

        // Index 0 is VBR, which swaps the bitrate box for the quality box.
        box(dialog, "cmbEncodeTo")->setCurrentIndex(0);
        QVERIFY(shown(dialog, "cmbQuality"));
        QVERIFY(!shown(dialog, "cmbBitrate"));
        // PCM switches to the lavc panel; Audio Codec has no Description, so the first line of the
        // description is empty.
        box(dialog, "cmbAcodec")->setCurrentIndex(1);
        QVERIFY(!shown(dialog, "panMP3"));
        QVERIFY(shown(dialog, "panLavc"));
        QCOMPARE(description->toPlainText(), QStringLiteral("\nCurrent Value: PCM"));
        w.dialog().btnCancelClick();
    }

    void enteringABoxDescribesIt() {
        OpenDialog w;
        TopSettingForm& dialog = w.dialog();
        // The boxes only describe themselves when focus reaches them, so the dialog must be
        // exposed and active, and QTRY_COMPARE waits for the focus events.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        auto* description = control<QPlainTextEdit>(dialog, "memDescription");
        box(dialog, "cmbChannels")->setFocus();
        QTRY_COMPARE(description->toPlainText(), QStringLiteral("Number of channels.\nCurrent Value: Stereo"));
        // A typed text that is none of the captions is reported as the current value.
        box(dialog, "cmbVbitrate")->setEditText(QStringLiteral("999"));
        box(dialog, "cmbVbitrate")->setFocus();
        QTRY_COMPARE(description->toPlainText(), QStringLiteral("\nCurrent Value: 999"));
        dialog.btnCancelClick();
    }

    void okChecks_data() {
        // Which texts are whole numbers is ParseWholeNumber's (tst_ini_file); "failure" is
        // title|text|focus|corrected audio bitrate.
        testing::columns<QString, bool, QString, QString, QString, QString, QString, QString>(
            {"vbitrate", "manual", "width", "height", "srate", "abitrate", "acodec", "failure"});
        // An empty last field means no corrected audio bitrate.
        const QString bitrate = QStringLiteral("Invalid Video Bitrate|The video bitrate is invalid.|cmbVbitrate|");
        dataRow("all valid", "1200", false, "", "", "44100", "128", "MP3", "");
        dataRow("empty fails", "", false, "", "", "44100", "128", "MP3", bitrate);
        dataRow("listed size ignores the width", "1200", false, "x", "", "44100", "128", "MP3", "");
        dataRow("manual width", "1200", true, "wide", "576", "44100", "128", "MP3",
                "Invalid Width|The output width is invalid.|edtWidth|");
        dataRow("manual height", "1200", true, "720", "", "44100", "128", "MP3",
                "Invalid Height|The output height is invalid.|edtHeight|");
        // Every field is invalid here, and only the video bitrate is reported, because it is
        // checked first.
        dataRow("video bitrate first", "x", true, "x", "x", "x", "x", "MP2", bitrate);
        // "44.1" is not a whole number, so the sample rate fails before the invalid audio bitrate
        // is reached.
        dataRow("sample rate", "1200", true, "720", "576", "44.1", "x", "MP3",
                "Invalid Sample Rate|The sample rate is invalid.|cmbSrate|");
        // An empty audio bitrate fails even while MP3 is selected and its box is hidden.
        dataRow("audio bitrate checked while MP3 hides it", "1200", false, "", "", "44100", "", "MP3",
                "Invalid Audio Bitrate|The Audio bitrate is invalid.|cmbAbitrate|");
        dataRow("MP2 above 128", "1200", false, "", "", "44100", "160", "MP2",
                "Invalid Audio Bitrate|The maximum value of audio bitrate for MP2 codec is 128|cmbAbitrate|128");
        dataRow("MP2 at 128", "1200", false, "", "", "44100", "128", "MP2", "");
    }
    void okChecks() {
        QFETCH(QString, vbitrate);
        QFETCH(bool, manual);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, srate);
        QFETCH(QString, abitrate);
        QFETCH(QString, acodec);
        OutputSettingsState values;
        values[ProfileSetting::VideoBitrate].text = vbitrate;
        values.selectSize = !manual;
        values.width = width;
        values.height = height;
        values[ProfileSetting::SampleRate].text = srate;
        values[ProfileSetting::AudioBitrate].text = abitrate;
        values[ProfileSetting::AudioCodec].text = acodec;
        const std::optional<FailedCheck> failed = FirstFailedCheck(values);
        // focus is a char string, so it is widened from Latin-1 before being joined.
        const QStringList shown = failed ? QStringList{failed->title, failed->text, QString::fromLatin1(failed->focus),
                                                       failed->correctedAudioBitrate.value_or(QString())}
                                         : QStringList();
        QTEST(shown.join(QLatin1Char('|')), "failure");
    }

    // The check's message belongs to the dialog, which stays open with the focus on the box; the MP2
    // limit corrects the box, and a second OK closes the dialog with the corrected value.
    void mp2CorrectionThenSecondOk() {
        OpenDialog w;
        const TopSettingForm& dialog = w.dialog();
        // Index 2 of Full's Audio Codec list is MP2.
        box(dialog, "cmbAcodec")->setCurrentIndex(2);
        box(dialog, "cmbAbitrate")->setEditText(QStringLiteral("160"));
        auto* ok = control<QPushButton>(dialog, "btnOK");
        QTest::mouseClick(ok, Qt::LeftButton);
        // OneMessage gives the text and then the title, separated by "|".
        QCOMPARE(OneMessage(),
                 QStringLiteral("The maximum value of audio bitrate for MP2 codec is 128|Invalid Audio Bitrate"));
        const testing::ShownMessage& message = scripted().messages.first();
        QCOMPARE(message.icon, platform::MsgIcon::Information);
        QCOMPARE(message.buttons, platform::MsgButtons(platform::Ok));
        // The message belongs to the dialog, which stays open and keeps the main window disabled.
        QVERIFY(message.owner == &dialog);
        QCOMPARE(box(dialog, "cmbAbitrate")->currentText(), QStringLiteral("128"));
        QCOMPARE(dialog.focusWidget(), box(dialog, "cmbAbitrate"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!w.main->isEnabled());
        // The second OK finds 128, shows no new message and closes the dialog.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(dialog.isHidden());
        QVERIFY(w.options().contains(QStringLiteral("-oac lavc -lavcopts acodec=mp2:abitrate=128 ")));
    }

    void cancelRestoresTheOpeningValues() {
        OpenDialog w;
        const TopSettingForm& dialog = w.dialog();
        // A typed text that is none of the choices, kept by OK, is what Cancel brings back.
        box(dialog, "cmbVbitrate")->setEditText(QStringLiteral("1234"));
        QTest::mouseClick(control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        w.main->bbtnSettingClick();
        const QString before = w.options();
        control<QRadioButton>(dialog, "rdbManualSize")->setChecked(true);
        control<QLineEdit>(dialog, "edtWidth")->setText(QStringLiteral("100"));
        box(dialog, "cmbVcodec")->setCurrentIndex(0);
        box(dialog, "cmbVbitrate")->setEditText(QStringLiteral("5"));
        box(dialog, "cmbAcodec")->setCurrentIndex(1);   // PCM: the plain panel shows
        box(dialog, "cmbEncodeTo")->setCurrentIndex(0); // the quality box shows
        box(dialog, "cmbBitrate")->setCurrentIndex(2);
        box(dialog, "cmbSrate")->setEditText(QStringLiteral("8000"));
        box(dialog, "cmbChannels")->setCurrentIndex(0);
        // Every change below is undone by Cancel, including the ones that showed or hid panels.
        QTest::mouseClick(control<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        QVERIFY(dialog.isHidden());
        // The option text holds every box's value and the size mode; the width box is no part of it.
        QCOMPARE(w.options(), before);
        // The width box goes back to the empty text it had when the dialog was opened.
        QCOMPARE(control<QLineEdit>(dialog, "edtWidth")->text(), QString());
        // What shows matches the restored codec and mode.
        QVERIFY(shown(dialog, "panMP3"));
        QVERIFY(!shown(dialog, "panLavc"));
        QVERIFY(shown(dialog, "cmbBitrate"));
        QVERIFY(!shown(dialog, "cmbQuality"));
    }

    void escapeCancels() {
        OpenDialog w;
        box(w.dialog(), "cmbChannels")->setCurrentIndex(0);
        // Escape restores the opening values as Cancel does: Channels returns from Mono to Stereo.
        QTest::keyClick(&w.dialog(), Qt::Key_Escape);
        QVERIFY(w.dialog().isHidden());
        QCOMPARE(box(w.dialog(), "cmbChannels")->currentText(), QStringLiteral("Stereo"));
    }

    void closeBoxKeepsAnInvalidText() {
        OpenDialog w;
        box(w.dialog(), "cmbVbitrate")->setEditText(QStringLiteral("fast"));
        // Closing the window runs no check, so the invalid "fast" stays without a message and goes
        // into the option text as it is.
        QVERIFY(w.dialog().close());
        QVERIFY(w.dialog().isHidden());
        QVERIFY(scripted().messages.isEmpty());
        QCOMPARE(box(w.dialog(), "cmbVbitrate")->currentText(), QStringLiteral("fast"));
        QVERIFY(w.options().contains(QStringLiteral("vcodec=wmv2:vbitrate=fast:mbd=2:")));
    }
};

TESSALY_TEST_MAIN(TestOutputSettings)
#include "tst_output_settings.moc"

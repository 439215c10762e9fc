/*
 * Tests the main window outside of a job. The checks cover the path helper and the file dialog
 * filters, and the --version and --help answers of the built program. They cover the profile list,
 * the preferences read on first show and written on close, and the output field's Open and Browse
 * buttons. The help button, its desktop lookup, the logo link and close requests while a dialog is
 * open are covered too. Most tests build a testing::Program over a temporary program folder, whose
 * setup callback writes profiles and preferences before the window reads them. File dialogs, the
 * shell and message boxes answer through the scripted services, which init resets before each
 * test.
 */
#include "about/About.h"
#include "app/Associations.h"
#include "app/Filters.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "base/Paths.h"
#include "prefs/Settings.h"
#include "profiles/OutputSettings.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <sys/stat.h>

using namespace testing;

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }

    void programFolderOfTheRoot() {
        // A file in the root gives the root, whose one "/" is kept rather than doubled, and an
        // existing trailing "/" is not added twice.
        QCOMPARE(WithTrailingBackslash(FolderPart(QStringLiteral("/Tessaly"))), QStringLiteral("/"));
        QCOMPARE(WithTrailingBackslash(QStringLiteral("/opt/t")), QStringLiteral("/opt/t/"));
        QCOMPARE(WithTrailingBackslash(QStringLiteral("/opt/t/")), QStringLiteral("/opt/t/"));
        // An empty folder stays empty rather than becoming "/".
        QCOMPARE(WithTrailingBackslash(QString()), QString());
    }

    void filterTexts() {
        Program p;
        const TMainForm& main = *p.main;
        // Pairs of caption and pattern, all joined by "|", with the catch-all pair last.
        QCOMPARE(
            main.SaveDialog1.filter,
            QStringLiteral("AVI Files (*.avi)|*.avi|MPG Files (*.mpg)|*.mpg|MP4 Files (*.mp4)|*.mp4|WMV Files "
                           "(*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|VOB Files (*.vob)|*.vob|ASF Files "
                           "(*.asf)|*.asf|FLV Files (*.flv)|*.flv|MKV Files (*.mkv)|*.mkv|WEBM Files (*.webm)|*.webm|"
                           "All Files (*.*)|*.*"));
        QCOMPARE(main.SaveDialog1.defaultSuffix, QStringLiteral("avi"));
        // Every pattern is followed by ";", the last one included.
        QCOMPARE(main.InputMaskList, QStringLiteral("*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;"));
        QCOMPARE(main.OpenDialog1.filter,
                 QStringLiteral("All Support Files(*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;)|*.avi;*.mpg;*."
                                "mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;|AVI Files (*.avi)|*.avi|MPG Files "
                                "(*.mpg)|*.mpg|MPEG Files (*.mpeg)|*.mpeg|MP4 Files (*.mp4)|*.mp4|WMV Files "
                                "(*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|VOB Files (*.vob)|*.vob|ASF Files "
                                "(*.asf)|*.asf|All Files (*.*)|*.*"));
        // Index 0 selects the first entry, the one that lists every supported extension.
        QCOMPARE(main.OpenDialog1.filterIndex, 0);
    }

    void qtFiltersKeepEveryPattern() {
        // Converting to Qt's ";;" form turns the ";"-separated patterns into a space-separated
        // list, and the trailing ";" yields no empty pattern.
        QCOMPARE(platform::QtFilterFromPairs(BuildOpenFilter(SupportedInputExtensions()))
                     .split(QStringLiteral(";;"))
                     .constFirst(),
                 QStringLiteral("All Support Files (*.avi *.mpg *.mpeg *.mp4 *.wmv *.mov *.vob *.asf)"));
        // Index 7 is zero-based: AVI is 0 and ASF 6, so 7 is the FLV pair.
        QCOMPARE(platform::QtFilterEntry(BuildSaveFilter(), 7), QStringLiteral("FLV Files (*.flv)"));
    }

    // Answered before any window, so they need no desktop: under X11 without a display a window
    // would end the program.
    void versionAndHelpNeedNoDesktop_data() {
        testing::columns<QString, QString>({"option", "start"});
        dataRow("version", "--version", "Tessaly 2.0\n");
        dataRow("help", "--help", "Usage: Tessaly [VIDEO | FOLDER]...\n       Tessaly LIST.tmp\n");
    }
    void versionAndHelpNeedNoDesktop() {
        QFETCH(QString, option);
        QFETCH(QString, start);
        // The built program is started as a separate process, so the test can take its display
        // away.
        const QString program = QStringLiteral(TESSALY_PROGRAM_DIR "/Tessaly");
        if (!QFileInfo::exists(program))
            QSKIP("the program is not built here (TESSALY_BUILD_PROGRAM=OFF)");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With DISPLAY removed and xcb forced, creating any window would fail, so an exit code of
        // 0 with nothing on standard error shows the answer came before any window.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.start(program, {option});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        // --version must print exactly its one line, while --help may go on after its usage lines
        // but must mention --version.
        QVERIFY2(
            output.startsWith(start) &&
                (option == QLatin1String("--help") ? output.contains(QStringLiteral("--version")) : output == start),
            qPrintable(output));
    }

    void profileListing() {
        Program p([](const ProgramFolder& folder) {
            // Of these entries, only names ending in ".bpf" in any case count. The hidden file,
            // the .bak and .txt files and the folder sub.bpf are left out. The names are sorted
            // without regard to case and lose only the last extension, so "a.b.bpf" lists as
            // "a.b".
            for (const char* name : {"b.bpf", "a.b.bpf", "X.BPF", "x.bpf.bak", ".hidden.bpf", "C.bpf", "notes.txt"})
                folder.writeProfile(QString::fromLatin1(name), "[Main]\nType=avi\n");
            QDir(folder.path(QStringLiteral("Profiles"))).mkdir(QStringLiteral("sub.bpf"));
        });
        QCOMPARE(comboItems(profileBox(*p.main)), (QStringList{"a.b", "b", "C", "X"}));
        // No profile is selected until the window is first shown.
        QCOMPARE(profileBox(*p.main)->currentIndex(), -1);
    }

    void noProfilesFolder() {
        Program p(
            [](const ProgramFolder& folder) { QDir(folder.path(QStringLiteral("Profiles"))).removeRecursively(); });
        QCOMPARE(profileBox(*p.main)->count(), 0);
    }

    void firstShowRestoresPreferences_data() {
        testing::columns<QByteArray, int, QString, QString>({"preferences", "profile", "output", "extension"});
        // Without a preferences file the first profile is chosen and its Type gives the output
        // extension; a stored index of -1, or 5 with only two profiles, selects none and leaves
        // the extension empty.
        dataRow("no file: first profile, empty output", QByteArray(), 0, QString(), ".avi");
        dataRow("stored", QByteArray("[Main]\nProfile=1\nOutput File=/tmp/out.avi\n"), 1,
                QStringLiteral("/tmp/out.avi"), ".mpg");
        dataRow("minus one: none", QByteArray("[Main]\nProfile=-1\n"), -1, QString(), "");
        dataRow("beyond the list: none", QByteArray("[Main]\nProfile=5\n"), -1, QString(), "");
    }
    void firstShowRestoresPreferences() {
        QFETCH(QByteArray, preferences);
        Program p([&](const ProgramFolder& folder) {
            folder.writeProfile(QStringLiteral("a.bpf"), "[Main]\nType=avi\n");
            folder.writeProfile(QStringLiteral("b.bpf"), "[Main]\nType=mpg\n");
            if (!preferences.isEmpty())
                folder.writePreferences(preferences);
        });
        // Before the first show the output field holds the program folder; showing replaces it
        // with the stored output, which is empty when none is stored.
        QCOMPARE(outputEdit(*p.main)->text(), p.folder.folder());
        p.main->show();
        QTEST(profileBox(*p.main)->currentIndex(), "profile");
        QTEST(outputEdit(*p.main)->text(), "output");
        QTEST(p.forms.opSettingForm->OutputExtension, "extension");
    }

    // Picking the profile that is selected already keeps what the user typed in Output Settings.
    void profilePickReloadsOnlyOnChange_data() {
        testing::columns<int, QString, QString>({"picked", "bitrate", "extension"});
        dataRow("same profile again", 0, "999", ".avi");
        dataRow("another profile", 1, "800", ".mpg");
    }
    void profilePickReloadsOnlyOnChange() {
        QFETCH(int, picked);
        Program p([](const ProgramFolder& folder) {
            folder.writeProfile(QStringLiteral("a.bpf"),
                                "[Main]\nType=avi\n[Video Bitrate]\nItems=1\nCaption0=1500\nIndex=0\n");
            folder.writeProfile(QStringLiteral("b.bpf"),
                                "[Main]\nType=mpg\n[Video Bitrate]\nItems=1\nCaption0=800\nIndex=0\n");
        });
        TMainForm& main = *p.main;
        main.show();
        QComboBox* vbitrate = control<QComboBox>(*p.forms.opSettingForm, "cmbVbitrate");
        QCOMPARE(vbitrate->currentText(), QStringLiteral("1500"));
        vbitrate->setEditText(QStringLiteral("999"));
        // What the drop-down list does when the user picks an entry.
        profileBox(main)->setCurrentIndex(picked);
        emit profileBox(main)->activated(picked);
        QTEST(vbitrate->currentText(), "bitrate");
        QTEST(p.forms.opSettingForm->OutputExtension, "extension");
    }

    void closeWritesProfileAndOutput() {
        Program p([](const ProgramFolder& folder) {
            // A comment, keys the program does not write and a second section, all of which must
            // survive the save.
            folder.writePreferences("; kept\n[Main]\nVersion=2.0\nAsk=1\n[Default]\nAsk=1\n");
        });
        p.main->show();
        outputEdit(*p.main)->setText(QStringLiteral("/tmp/joined.avi"));
        p.main->close();
        // Everything in the file is kept in place; Profile and Output File are appended to [Main],
        // Profile as -1 since the folder holds no profile.
        QCOMPARE(p.folder.readPreferences(),
                 QByteArray("; kept\n[Main]\nVersion=2.0\nAsk=1\nProfile=-1\nOutput File=/tmp/joined.avi\n"
                            "[Default]\nAsk=1\n"));
        QVERIFY(scripted().messages.isEmpty());
    }

    void closeWithReadOnlyPreferencesTellsAndCloses() {
        Program p([](const ProgramFolder& folder) { folder.writePreferences("[Main]\nProfile=0\n"); });
        const QString path = p.folder.path(QStringLiteral("Preferences.ini"));
        // A read-only preferences file makes the save on close fail.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        p.main->show();
        // The window still closes when its preferences cannot be written.
        QVERIFY(p.main->close());
        ::chmod(QFile::encodeName(path).constData(), 0644);
        QCOMPARE(OneMessage(), QStringLiteral("Unable to write to ") + path + QStringLiteral(".|Tessaly"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Error);
        // The file keeps its contents, so nothing was partly written.
        QCOMPARE(p.folder.readPreferences(), QByteArray("[Main]\nProfile=0\n"));
    }

    void openOutput_data() {
        testing::columns<QString, bool, QString>({"relative", "createFile", "opened"});
        QTest::newRow("existing file") << "out.avi" << true << "out.avi";
        QTest::newRow("missing file opens its folder") << "out.avi" << false << "";
        QTest::newRow("missing folder does nothing") << "missing/out.avi" << false << "<none>";
    }
    void openOutput() {
        QFETCH(QString, relative);
        QFETCH(bool, createFile);
        QFETCH(QString, opened);
        Program p;
        if (createFile)
            testing::writeFile(p.folder.path(relative), "x");
        outputEdit(*p.main)->setText(p.folder.path(relative));
        p.main->bbtnOpenClick();
        if (opened == QLatin1String("<none>"))
            QCOMPARE(scripted().shellOpened, QStringList());
        else
            QCOMPARE(scripted().shellOpened,
                     QStringList{opened.isEmpty() ? p.folder.folder().chopped(1) : p.folder.path(opened)});
    }

    void browse() {
        Program p;
        TMainForm& main = *p.main;
        scripted().saveFileNext(QStringLiteral("/tmp/chosen.avi"));
        main.bbtnBrowserClick();
        QCOMPARE(outputEdit(main)->text(), QStringLiteral("/tmp/chosen.avi"));
        QCOMPARE(scripted().saveRequests.size(), 1);
        QCOMPARE(scripted().saveRequests[0].filter, main.SaveDialog1.filter);
        // A second Browse with no file queued leaves the field as it was.
        main.bbtnBrowserClick();
        QCOMPARE(outputEdit(main)->text(), QStringLiteral("/tmp/chosen.avi"));
    }

    void desktopOpener_data() {
        testing::columns<QByteArray, bool>({"entry", "opens"});
        // One matching type among those asked for is enough; an entry marked Hidden=true does not
        // count even when it lists one.
        dataRow("type listed", QByteArray("[Desktop Entry]\nMimeType=text/plain;application/x-chm;\n"), true);
        dataRow("other types only", QByteArray("[Desktop Entry]\nMimeType=text/plain;\n"), false);
        dataRow("hidden entry", QByteArray("[Desktop Entry]\nHidden=true\nMimeType=application/x-chm;\n"), false);
    }
    void desktopOpener() {
        QFETCH(QByteArray, entry);
        const QTemporaryDir dir;
        // The entry lies in a subfolder of the searched folder, so entries are looked for below it
        // too.
        testing::writeFile(dir.filePath(QStringLiteral("sub/viewer.desktop")), entry);
        QTEST(DesktopHasOpener({QStringLiteral("application/vnd.ms-htmlhelp"), QStringLiteral("application/x-chm")},
                               {dir.path()}),
              "opens");
    }

    // Help hands the help file to the desktop, or says what to install when nothing there opens it.
    void helpOpensOrSaysWhatToInstall_data() {
        // "missing": the start of the message; empty when the file is opened
        testing::columns<bool, bool, QString>({"viewer", "launcher", "missing"});
        // With both present the help file goes to the shell and no message is shown; otherwise
        // nothing is opened and one message tells what is missing.
        dataRow("viewer and xdg-open", true, true, "");
        dataRow("no viewer", false, true, "No program on this computer can open the help file ");
        dataRow("viewer without xdg-open", true, false, "The help file ");
    }
    void helpOpensOrSaysWhatToInstall() {
        QFETCH(bool, viewer);
        QFETCH(bool, launcher);
        QFETCH(QString, missing);
        const QTemporaryDir data;
        if (viewer)
            testing::writeFile(data.filePath(QStringLiteral("applications/viewer.desktop")),
                               "[Desktop Entry]\nType=Application\nMimeType=application/vnd.ms-htmlhelp;\n");
        const QString bin = data.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        if (launcher) {
            testing::writeFile(bin + QStringLiteral("/xdg-open"), "#!/bin/sh\n");
            // Only the owner's execute permission makes the script count as a program on PATH.
            QFile::setPermissions(bin + QStringLiteral("/xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
        }
        const QByteArray home = qgetenv("XDG_DATA_HOME"), dirs = qgetenv("XDG_DATA_DIRS"), path = qgetenv("PATH");
        // The saved variables are put back when the test leaves, whether its checks pass or fail.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", home);
            qputenv("XDG_DATA_DIRS", dirs);
            qputenv("PATH", path);
        });
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        // XDG_DATA_DIRS names a folder that does not exist and PATH holds only bin, so the
        // system's own desktop entries and programs play no part.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data.filePath(QStringLiteral("none"))));
        qputenv("PATH", QFile::encodeName(bin));
        Program p;
        p.main->tbtnHelpClick();
        const QString help = p.folder.path(QStringLiteral("Ravelle.chm"));
        QCOMPARE(scripted().shellOpened, missing.isEmpty() ? QStringList{help} : QStringList());
        QCOMPARE(scripted().messages.size(), missing.isEmpty() ? 0 : 1);
        if (!missing.isEmpty()) {
            const QString text = scripted().messages[0].text;
            // Without a viewer the message starts "No program on this computer can open the help
            // file" and the path; with a viewer but no launcher it starts "The help file", the
            // path and " cannot".
            QVERIFY2(text.startsWith(missing + (viewer ? help + QStringLiteral(" cannot") : help)), qPrintable(text));
            QVERIFY(text.endsWith(QStringLiteral("then click Help again.")));
            // The message names the package to install: xchm when no viewer is found, xdg-utils
            // when only the launcher is missing.
            QVERIFY(text.contains(viewer ? QStringLiteral("\"xdg-utils\"") : QStringLiteral("\"xchm\"")));
            QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Information);
        }
    }

    void logoOpensOnLeftClickOnly_data() {
        testing::columns<Qt::MouseButton, bool, bool>({"button", "inside", "opens"});
        QTest::newRow("left") << Qt::LeftButton << true << true;
        QTest::newRow("right") << Qt::RightButton << true << false;
        QTest::newRow("left let go outside") << Qt::LeftButton << false << false;
    }
    void logoOpensOnLeftClickOnly() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, inside);
        QFETCH(bool, opens);
        Program p;
        QLabel* logo = control<QLabel>(*p.main, "Image1");
        QTest::mousePress(logo, button, Qt::NoModifier, logo->rect().center());
        // A release at (-3, -3) falls outside the label, which must cancel the click just as it
        // does for a button.
        QTest::mouseRelease(logo, button, Qt::NoModifier, inside ? logo->rect().center() : QPoint(-3, -3));
        QCOMPARE(scripted().shellOpened,
                 opens ? QStringList{QStringLiteral("https://www.tessaly.example/")} : QStringList());
    }

    // The window manager's close request while a dialog is open leaves the program and the dialog's
    // edits alone; once the dialog is closed, the request closes the program.
    void closeRequestWaitsForTheDialog_data() {
        QTest::addColumn<int>("dialog");
        QTest::newRow("About") << 0;
        QTest::newRow("Output Settings") << 1;
        QTest::newRow("Settings") << 2;
    }
    void closeRequestWaitsForTheDialog() {
        QFETCH(int, dialog);
        Program p([](const ProgramFolder& folder) { folder.writePreferences("[Main]\nProfile=0\n"); });
        TMainForm& main = *p.main;
        main.show();
        const QList<QWidget*> dialogs{p.forms.AboutForm.get(), p.forms.opSettingForm.get(), p.forms.SettingForm.get()};
        // The opening slots, in the same order as dialogs, so one index picks a dialog and its
        // opener.
        const QList<void (TMainForm::*)()> opens{&TMainForm::tbtnAboutClick, &TMainForm::bbtnSettingClick,
                                                 &TMainForm::tbtnSettingClick};
        (main.*opens[dialog])();
        QVERIFY(dialogs[dialog]->isVisible());
        QVERIFY(!main.isEnabled());

        // The close request is refused while the dialog is open; the window stays shown and the
        // preferences file keeps its bytes.
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QVERIFY(dialogs[dialog]->isVisible());
        QCOMPARE(p.folder.readPreferences(), QByteArray("[Main]\nProfile=0\n"));

        // Closing the dialog enables the main window again, and only then does a close request
        // succeed.
        dialogs[dialog]->close();
        QVERIFY(main.isEnabled());
        QVERIFY(main.close());
        QVERIFY(!main.isVisible());
    }
};

TESSALY_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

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
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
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

    void captionShowsVersion_data() {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no file") << QByteArray() << QStringLiteral("Tessaly V2.0");
        QTest::newRow("version key") << QByteArray("[Main]\nVersion=3.1\n") << QStringLiteral("Tessaly V3.1");
        QTest::newRow("other section only") << QByteArray("[Default]\nVersion=9\n") << QStringLiteral("Tessaly V2.0");
    }
    void captionShowsVersion() {
        QFETCH(QByteArray, preferences);
        QFETCH(QString, caption);
        ProgramFolder folder;
        if (!preferences.isEmpty())
            folder.writePreferences(preferences);
        TForms forms = CreateForms(folder.executablePath(), {});
        QCOMPARE(forms.MainForm->windowTitle(), caption);
        QCOMPARE(forms.MainForm->ProgramFolder, folder.folder());
        QCOMPARE(forms.MainForm->EncoderPath, folder.folder() + QStringLiteral("kelto.dll"));
        QCOMPARE(forms.MainForm->HelpFile, folder.folder() + QStringLiteral("Ravelle.chm"));
    }

    void programFolderOfTheRoot() {
        QCOMPARE(WithTrailingBackslash(FolderPart(QStringLiteral("/Tessaly"))), QStringLiteral("/"));
        QCOMPARE(WithTrailingBackslash(QStringLiteral("/opt/t")), QStringLiteral("/opt/t/"));
        QCOMPARE(WithTrailingBackslash(QStringLiteral("/opt/t/")), QStringLiteral("/opt/t/"));
        QCOMPARE(WithTrailingBackslash(QString()), QString());
    }

    void nameWithoutExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        dataRow("plain", "clip.avi", "clip");
        dataRow("no dot", "clip", "clip");
        dataRow("two dots", "my.clip.avi", "my.clip");
        dataRow("leading dot", ".avi", "");
    }
    void nameWithoutExtension() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(NameWithoutExtension(name), expected);
    }

    void filterTexts() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        QCOMPARE(
            main.SaveDialog1.filter,
            QStringLiteral("AVI Files (*.avi)|*.avi|MPG Files (*.mpg)|*.mpg|MP4 Files (*.mp4)|*.mp4|WMV Files "
                           "(*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|VOB Files (*.vob)|*.vob|ASF Files "
                           "(*.asf)|*.asf|FLV Files (*.flv)|*.flv|MKV Files (*.mkv)|*.mkv|WEBM Files (*.webm)|*.webm|"
                           "All Files (*.*)|*.*"));
        QCOMPARE(main.SaveDialog1.defaultSuffix, QStringLiteral("avi"));
        QCOMPARE(main.InputMaskList, QStringLiteral("*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;"));
        QCOMPARE(main.OpenDialog1.filter,
                 QStringLiteral("All Support Files(*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;)|*.avi;*.mpg;*."
                                "mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;|AVI Files (*.avi)|*.avi|MPG Files "
                                "(*.mpg)|*.mpg|MPEG Files (*.mpeg)|*.mpeg|MP4 Files (*.mp4)|*.mp4|WMV Files "
                                "(*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|VOB Files (*.vob)|*.vob|ASF Files "
                                "(*.asf)|*.asf|All Files (*.*)|*.*"));
        QCOMPARE(main.OpenDialog1.filterIndex, 0);
    }

    void qtFiltersKeepEveryPattern() {
        QCOMPARE(platform::QtFilterFromPairs(BuildOpenFilter(SupportedInputExtensions()))
                     .split(QStringLiteral(";;"))
                     .constFirst(),
                 QStringLiteral("All Support Files (*.avi *.mpg *.mpeg *.mp4 *.wmv *.mov *.vob *.asf)"));
        QCOMPARE(platform::QtFilterEntry(BuildSaveFilter(), 7), QStringLiteral("FLV Files (*.flv)"));
    }

    // Answered before any window, so they need no desktop: under X11 without a display a window
    // would end the program.
    void versionAndHelpNeedNoDesktop_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("start");
        dataRow("version", "--version", "Tessaly 2.0\n");
        dataRow("help", "--help", "Usage: Tessaly [VIDEO | FOLDER]...\n       Tessaly LIST.tmp\n");
    }
    void versionAndHelpNeedNoDesktop() {
        QFETCH(QString, option);
        QFETCH(QString, start);
        const QString program = QStringLiteral(TESSALY_PROGRAM_DIR "/Tessaly");
        if (!QFileInfo::exists(program))
            QSKIP("the program is not built here (TESSALY_BUILD_PROGRAM=OFF)");
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.start(program, {option});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(
            output.startsWith(start) &&
                (option == QLatin1String("--help") ? output.contains(QStringLiteral("--version")) : output == start),
            qPrintable(output));
    }

    void profileListing() {
        ProgramFolder folder;
        for (const char* name : {"b.bpf", "a.b.bpf", "X.BPF", "x.bpf.bak", ".hidden.bpf", "C.bpf", "notes.txt"})
            folder.writeProfile(QString::fromLatin1(name), "[Main]\nType=avi\n");
        QDir(folder.path(QStringLiteral("Profiles"))).mkdir(QStringLiteral("sub.bpf"));
        TForms forms = CreateForms(folder.executablePath(), {});
        QCOMPARE(comboItems(profileBox(*forms.MainForm)),
                 (QStringList{QStringLiteral("a.b"), QStringLiteral("b"), QStringLiteral("C"), QStringLiteral("X")}));
        QCOMPARE(profileBox(*forms.MainForm)->currentIndex(), -1);
    }

    void noProfilesFolder() {
        ProgramFolder folder;
        QDir(folder.path(QStringLiteral("Profiles"))).removeRecursively();
        TForms forms = CreateForms(folder.executablePath(), {});
        QCOMPARE(profileBox(*forms.MainForm)->count(), 0);
    }

    void firstShowRestoresPreferences_data() {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("extension");
        dataRow("no file: first profile, empty output", QByteArray(), 0, QString(), ".avi");
        dataRow("stored first", QByteArray("[Main]\nProfile=0\n"), 0, QString(), ".avi");
        dataRow("stored", QByteArray("[Main]\nProfile=1\nOutput File=/tmp/out.avi\n"), 1,
                QStringLiteral("/tmp/out.avi"), ".mpg");
        dataRow("minus one: none", QByteArray("[Main]\nProfile=-1\n"), -1, QString(), "");
        dataRow("beyond the list: none", QByteArray("[Main]\nProfile=5\n"), -1, QString(), "");
    }
    void firstShowRestoresPreferences() {
        QFETCH(QByteArray, preferences);
        QFETCH(int, profile);
        QFETCH(QString, output);
        QFETCH(QString, extension);
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("a.bpf"), "[Main]\nType=avi\n");
        folder.writeProfile(QStringLiteral("b.bpf"), "[Main]\nType=mpg\n");
        if (!preferences.isEmpty())
            folder.writePreferences(preferences);
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        QCOMPARE(outputEdit(main)->text(), folder.folder());
        main.show();
        QCOMPARE(profileBox(main)->currentIndex(), profile);
        QCOMPARE(outputEdit(main)->text(), output);
        QCOMPARE(main.opSettingForm->OutputExtension, extension);
    }

    // Picking the profile that is selected already keeps what the user typed in Output Settings.
    void profilePickReloadsOnlyOnChange_data() {
        QTest::addColumn<int>("picked");
        QTest::addColumn<QString>("bitrate");
        QTest::addColumn<QString>("extension");
        dataRow("same profile again", 0, "999", ".avi");
        dataRow("another profile", 1, "800", ".mpg");
    }
    void profilePickReloadsOnlyOnChange() {
        QFETCH(int, picked);
        QFETCH(QString, bitrate);
        QFETCH(QString, extension);
        ProgramFolder folder;
        folder.writeProfile(QStringLiteral("a.bpf"),
                            "[Main]\nType=avi\n[Video Bitrate]\nItems=1\nCaption0=1500\nIndex=0\n");
        folder.writeProfile(QStringLiteral("b.bpf"),
                            "[Main]\nType=mpg\n[Video Bitrate]\nItems=1\nCaption0=800\nIndex=0\n");
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        main.show();
        QComboBox* vbitrate = control<QComboBox>(*forms.opSettingForm, "cmbVbitrate");
        QCOMPARE(vbitrate->currentText(), QStringLiteral("1500"));
        vbitrate->setEditText(QStringLiteral("999"));
        // What the drop-down list does when the user picks an entry.
        profileBox(main)->setCurrentIndex(picked);
        emit profileBox(main)->activated(picked);
        QCOMPARE(vbitrate->currentText(), bitrate);
        QCOMPARE(forms.opSettingForm->OutputExtension, extension);
    }

    void closeWritesProfileAndOutput() {
        ProgramFolder folder;
        folder.writePreferences("; kept\n[Main]\nVersion=2.0\nAsk=1\n[Default]\nAsk=1\n");
        {
            TForms forms = CreateForms(folder.executablePath(), {});
            forms.MainForm->show();
            outputEdit(*forms.MainForm)->setText(QStringLiteral("/tmp/joined.avi"));
            forms.MainForm->close();
        }
        QCOMPARE(folder.readPreferences(),
                 QByteArray("; kept\n[Main]\nVersion=2.0\nAsk=1\nProfile=-1\nOutput File=/tmp/joined.avi\n"
                            "[Default]\nAsk=1\n"));
        QVERIFY(scripted().messages.isEmpty());
    }

    void closeWithReadOnlyPreferencesTellsAndCloses() {
        ProgramFolder folder;
        folder.writePreferences("[Main]\nProfile=0\n");
        const QString path = folder.path(QStringLiteral("Preferences.ini"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        TForms forms = CreateForms(folder.executablePath(), {});
        forms.MainForm->show();
        QVERIFY(forms.MainForm->close());
        ::chmod(QFile::encodeName(path).constData(), 0644);
        QCOMPARE(OneMessage(), QStringLiteral("Unable to write to ") + path + QStringLiteral(".|Tessaly"));
        QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Error);
        QCOMPARE(folder.readPreferences(), QByteArray("[Main]\nProfile=0\n"));
    }

    void openOutput_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("createFile");
        QTest::addColumn<QString>("opened");
        QTest::newRow("existing file") << "out.avi" << true << "out.avi";
        QTest::newRow("missing file opens its folder") << "out.avi" << false << "";
        QTest::newRow("missing folder does nothing") << "missing/out.avi" << false << "<none>";
    }
    void openOutput() {
        QFETCH(QString, relative);
        QFETCH(bool, createFile);
        QFETCH(QString, opened);
        ProgramFolder folder;
        if (createFile)
            testing::writeFile(folder.path(relative), "x");
        TForms forms = CreateForms(folder.executablePath(), {});
        outputEdit(*forms.MainForm)->setText(folder.path(relative));
        forms.MainForm->bbtnOpenClick();
        if (opened == QLatin1String("<none>")) {
            QVERIFY(scripted().shellOpened.isEmpty());
        } else {
            const QString expected = opened.isEmpty() ? folder.folder().chopped(1) : folder.path(opened);
            QCOMPARE(scripted().shellOpened, QStringList{expected});
        }
    }

    void browseHelpAndLogo() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        scripted().saveFileNext(QStringLiteral("/tmp/chosen.avi"));
        main.bbtnBrowserClick();
        QCOMPARE(outputEdit(main)->text(), QStringLiteral("/tmp/chosen.avi"));
        QCOMPARE(scripted().saveRequests.size(), 1);
        QCOMPARE(scripted().saveRequests[0].filter, main.SaveDialog1.filter);
        main.bbtnBrowserClick();
        QCOMPARE(outputEdit(main)->text(), QStringLiteral("/tmp/chosen.avi"));

        main.Image1Click();
        QCOMPARE(scripted().shellOpened, QStringList{QStringLiteral("https://www.tessaly.example/")});
    }

    void desktopOpener_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("opens");
        dataRow("type listed", QByteArray("[Desktop Entry]\nMimeType=text/plain;application/x-chm;\n"), true);
        dataRow("other types only", QByteArray("[Desktop Entry]\nMimeType=text/plain;\n"), false);
        dataRow("hidden entry", QByteArray("[Desktop Entry]\nHidden=true\nMimeType=application/x-chm;\n"), false);
    }
    void desktopOpener() {
        QFETCH(QByteArray, entry);
        QFETCH(bool, opens);
        const QTemporaryDir dir;
        if (!entry.isEmpty())
            testing::writeFile(dir.filePath(QStringLiteral("sub/viewer.desktop")), entry);
        QCOMPARE(DesktopHasOpener({QStringLiteral("application/vnd.ms-htmlhelp"), QStringLiteral("application/x-chm")},
                                  {dir.path()}),
                 opens);
    }

    // Help hands the help file to the desktop, or says what to install when nothing there opens it.
    void helpOpensOrSaysWhatToInstall_data() {
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<bool>("launcher");
        QTest::addColumn<QString>("missing"); // start of the message; empty when the file is opened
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
            QFile::setPermissions(bin + QStringLiteral("/xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
        }
        const QByteArray home = qgetenv("XDG_DATA_HOME"), dirs = qgetenv("XDG_DATA_DIRS"), path = qgetenv("PATH");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", home);
            qputenv("XDG_DATA_DIRS", dirs);
            qputenv("PATH", path);
        });
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data.filePath(QStringLiteral("none"))));
        qputenv("PATH", QFile::encodeName(bin));
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        forms.MainForm->tbtnHelpClick();
        const QString help = folder.path(QStringLiteral("Ravelle.chm"));
        QCOMPARE(scripted().shellOpened, missing.isEmpty() ? QStringList{help} : QStringList());
        QCOMPARE(scripted().messages.size(), missing.isEmpty() ? 0 : 1);
        if (!missing.isEmpty()) {
            const QString text = scripted().messages[0].text;
            QVERIFY2(text.startsWith(missing + (viewer ? help + QStringLiteral(" cannot") : help)), qPrintable(text));
            QVERIFY(text.endsWith(QStringLiteral("then click Help again.")));
            QVERIFY(text.contains(viewer ? QStringLiteral("\"xdg-utils\"") : QStringLiteral("\"xchm\"")));
            QCOMPARE(scripted().messages[0].icon, platform::MsgIcon::Information);
        }
    }

    void logoOpensOnLeftClickOnly_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("opens");
        QTest::newRow("left") << Qt::LeftButton << true << true;
        QTest::newRow("right") << Qt::RightButton << true << false;
        QTest::newRow("middle") << Qt::MiddleButton << true << false;
        QTest::newRow("left let go outside") << Qt::LeftButton << false << false;
    }
    void logoOpensOnLeftClickOnly() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, inside);
        QFETCH(bool, opens);
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        QLabel* logo = control<QLabel>(*forms.MainForm, "Image1");
        QTest::mousePress(logo, button, Qt::NoModifier, logo->rect().center());
        QTest::mouseRelease(logo, button, Qt::NoModifier, inside ? logo->rect().center() : QPoint(-3, -3));
        QCOMPARE(scripted().shellOpened,
                 opens ? QStringList{QStringLiteral("https://www.tessaly.example/")} : QStringList());
    }

    void windowOpensCentred() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        const QRect outer(forms.MainForm->pos(), QSize(798, 542));
        QCOMPARE(outer.center(), QGuiApplication::primaryScreen()->availableGeometry().center());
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
        ProgramFolder folder;
        folder.writePreferences("[Main]\nProfile=0\n");
        TForms forms = CreateForms(folder.executablePath(), {});
        TMainForm& main = *forms.MainForm;
        main.show();
        const QList<QWidget*> dialogs{forms.AboutForm.get(), forms.opSettingForm.get(), forms.SettingForm.get()};
        const QList<void (TMainForm::*)()> opens{&TMainForm::tbtnAboutClick, &TMainForm::bbtnSettingClick,
                                                 &TMainForm::tbtnSettingClick};
        (main.*opens[dialog])();
        QVERIFY(dialogs[dialog]->isVisible());
        QVERIFY(!main.isEnabled());

        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QVERIFY(dialogs[dialog]->isVisible());
        QCOMPARE(folder.readPreferences(), QByteArray("[Main]\nProfile=0\n"));

        dialogs[dialog]->close();
        QVERIFY(main.isEnabled());
        QVERIFY(main.close());
        QVERIFY(!main.isVisible());
    }
};

TESSALY_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

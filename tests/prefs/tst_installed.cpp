#include "app/Forms.h"
#include "app/Main.h"
#include "prefs/Preferences.h"
#include "prefs/Settings.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace testing;

namespace {
// The run's own XDG folders (TESSALY_TEST_MAIN sets them).
QString configHome() {
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}
QString cacheHome() {
    return qEnvironmentVariable("XDG_CACHE_HOME");
}
QString userPreferences() {
    return configHome() + QStringLiteral("/Tessaly/Preferences.ini");
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}
} // namespace

// Tessaly installed for every user: a program folder its users may not write keeps working, with
// the settings and the temp folder of each user in the XDG folders.
class TestInstalled : public QObject {
    Q_OBJECT

private slots:
    void init() {
        scripted().reset();
        QDir(configHome()).removeRecursively();
        QDir(cacheHome()).removeRecursively();
    }

    void locations_data() {
        testing::columns<bool, QString, QString, QString, QString>(
            {"writable", "configHome", "cacheHome", "preferences", "temp"});
        dataRow("portable folder", true, "/c", "/k", "/opt/t/Preferences.ini", "/opt/t/temp/");
        dataRow("installed, variables set", false, "/c", "/k/", "/c/Tessaly/Preferences.ini", "/k/Tessaly/temp/");
        dataRow("installed, variables unset", false, "", "", "/home/u/.config/Tessaly/Preferences.ini",
                "/home/u/.cache/Tessaly/temp/");
        dataRow("installed, relative values count as unset", false, "conf", "./k",
                "/home/u/.config/Tessaly/Preferences.ini", "/home/u/.cache/Tessaly/temp/");
    }
    void locations() {
        QFETCH(bool, writable);
        QFETCH(QString, configHome);
        QFETCH(QString, cacheHome);
        const prefs::Locations at =
            prefs::LocationsFor(QStringLiteral("/opt/t/"), writable, configHome, cacheHome, QStringLiteral("/home/u"));
        QTEST(at.preferencesFile, "preferences");
        QTEST(at.tempFolder, "temp");
    }

    // The settings of a read-only program folder are kept per user, from one start to the next; the
    // default temp folder is the user's too, and nothing is written into the program folder.
    void readOnlyProgramFolderKeepsSettingsPerUser() {
        ProgramFolder folder;
        folder.copyShippedProfiles();
        const QStringList shipped = entries(folder.folder());
        const ReadOnlyFolder readOnly(folder.folder());
        if (!readOnly.failure().isEmpty())
            QSKIP(qPrintable(readOnly.failure()));
        {
            TForms forms = CreateForms(folder.executablePath(), {});
            forms.MainForm->show();
            GeneralSettings settings = forms.SettingForm->Values();
            QCOMPARE(settings.tempDir, cacheHome() + QStringLiteral("/Tessaly/temp/"));
            forms.MainForm->tbtnSettingClick();
            settings.exit = true;
            forms.SettingForm->SetValues(settings);
            control<QPushButton>(*forms.SettingForm, "btnOK")->click();
            profileBox(*forms.MainForm)->setCurrentIndex(2);
            outputEdit(*forms.MainForm)->setText(QStringLiteral("/videos/joined.mkv"));
            QVERIFY(forms.MainForm->close());
        }
        QCOMPARE(scripted().messages.size(), 0);
        QCOMPARE(entries(folder.folder()), shipped);
        const QByteArray stored = readFile(userPreferences());
        for (const char* line : {"Auto Exit=1\n", "Profile=2\n", "Output File=/videos/joined.mkv\n"})
            QVERIFY2(stored.contains(line), stored.constData());

        TForms again = CreateForms(folder.executablePath(), {});
        again.MainForm->show();
        QCOMPARE(outputEdit(*again.MainForm)->text(), QStringLiteral("/videos/joined.mkv"));
        QCOMPARE(profileBox(*again.MainForm)->currentIndex(), 2);
        QVERIFY(again.SettingForm->Values().exit);
    }

    // Settings that cannot be written anywhere: one message naming the file the user's settings
    // belong in, and the window still closes.
    void settingsWrittenNowhereSayOnce() {
        ProgramFolder folder;
        QDir().mkpath(configHome());
        const ReadOnlyFolder readOnly(folder.folder());
        const ReadOnlyFolder readOnlyConfig(configHome());
        if (!readOnly.failure().isEmpty())
            QSKIP(qPrintable(readOnly.failure()));
        TForms forms = CreateForms(folder.executablePath(), {});
        forms.MainForm->show();
        QVERIFY(forms.MainForm->close());
        QCOMPARE(OneMessage(), QStringLiteral("Unable to write to ") + userPreferences() + QStringLiteral(".|Tessaly"));
        QCOMPARE(entries(configHome()), QStringList());
    }
};

int main(int argc, char** argv) {
    // Before the application starts any thread.
    testing::EnterOwnMounts();
    TESSALY_TEST_MAIN_BODY(TestInstalled)
}
#include "tst_installed.moc"

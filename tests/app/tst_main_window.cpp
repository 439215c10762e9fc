#include "app/Forms.h"
#include "app/Main.h"
#include "support/ProgramFolder.h"
#include "support/TestMain.h"

#include <QTest>

using testing::ProgramFolder;

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { testing::scripted().reset(); }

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
    }
};

TESSALY_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"

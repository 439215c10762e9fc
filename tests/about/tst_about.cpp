/*
 * Checks the main window's caption and the About dialog against the stored preferences, and that
 * the dialog's links reach the shell only on a left click. Each test resets the scripted services
 * in init and builds its own program over a temporary program folder. It then reads the targets
 * the program handed to the shell from scripted().shellOpened. The last test keeps every address
 * the dialog can open under the example domain.
 */
#include "about/About.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "base/ProgramInfo.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QLabel>
#include <QTest>
#include <QUrl>

using testing::control;
using testing::dataRow;
using testing::ProgramFolder;
using testing::scripted;

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    // Resets the scripted services before each test, so that what a test reads from scripted(),
    // such as shellOpened, comes from that test alone.
    void init() { scripted().reset(); }

    // The stored version, or 2.0 without one, in the main window's caption and the About dialog.
    void versionText_data() {
        testing::columns<QByteArray, QString>({"preferences", "version"});
        dataRow("no preferences file", QByteArray(), "2.0");
        dataRow("version key", QByteArray("[Main]\nVersion = \"3.1 beta\"\n"), "3.1 beta");
        // A Version key outside [Main] is not read, so the default 2.0 stands.
        dataRow("version in another section", QByteArray("[Default]\nVersion=7\n"), "2.0");
    }
    void versionText() {
        QFETCH(QByteArray, preferences);
        QFETCH(QString, version);
        testing::Program p([&](const ProgramFolder& folder) {
            // An empty byte array stands for no preferences file, so nothing is written and the
            // first row sees the default.
            if (!preferences.isEmpty())
                folder.writePreferences(preferences);
        });
        QCOMPARE(p.main->windowTitle(), QStringLiteral("Tessaly V") + version);
        auto* label = control<QLabel>(*p.forms.AboutForm, "labVersion");
        QCOMPARE(label->text(), QStringLiteral("Version ") + version);
        // Assistive technology reads the text filled in after creation too.
        QCOMPARE(label->accessibleName(), label->text());
    }

    // A left click hands the target to the shell and leaves the dialog open; another button opens
    // nothing.
    void linksGoToTheShell_data() {
        testing::columns<QString, int, QString>({"control", "button", "target"});
        dataRow("web site", "labWebsite", int(Qt::LeftButton), QString::fromLatin1(MakerWebSite));
        dataRow("web site, right button", "labWebsite", int(Qt::RightButton), QString());
        dataRow("tech support", "btnTech", int(Qt::LeftButton), "mailto:support@tessaly.example");
        dataRow("sales support", "btnSales", int(Qt::LeftButton), "mailto:sales@tessaly.example");
        // One row per entry of RelatedProducts, for the labels labProduct1, labProduct2 and so on,
        // each expected to open that entry's address.
        for (int i = 0; i < int(std::size(RelatedProducts)); ++i)
            QTest::addRow("product %d", i + 1) << QStringLiteral("labProduct%1").arg(i + 1) << int(Qt::LeftButton)
                                               << QString::fromLatin1(RelatedProducts[i].address);
    }
    void linksGoToTheShell() {
        QFETCH(QString, control);
        QFETCH(int, button);
        QFETCH(QString, target);
        testing::Program p;
        p.main->show();
        p.main->tbtnAboutClick();
        QTest::mouseClick(testing::control<QWidget>(*p.forms.AboutForm, qPrintable(control)), Qt::MouseButton(button));
        // An empty target means the click must open nothing, so the recorded list must be empty
        // rather than hold one empty string.
        QCOMPARE(scripted().shellOpened, target.isEmpty() ? QStringList() : QStringList{target});
        QVERIFY(p.forms.AboutForm->isVisible());
        // Closed by hand, since the link click is expected to leave the dialog open.
        p.forms.AboutForm->close();
    }

    void addressesStayUnderTheExampleDomain() {
        QStringList addresses{QString::fromLatin1(MakerWebSite)};
        for (const RelatedProduct& product : RelatedProducts)
            addresses << QString::fromLatin1(product.address);
        for (const QString& address : addresses) {
            const QUrl url(address);
            QVERIFY2(url.isValid() && url.scheme() == QStringLiteral("https"), qPrintable(address));
            QVERIFY2(url.host().endsWith(QStringLiteral(".example")), qPrintable(address));
        }
        // Mail addresses have no URL host to check, so only their ending is compared.
        for (const char* mail : {MakerSupportMail, MakerSalesMail})
            QVERIFY2(QString::fromLatin1(mail).endsWith(QStringLiteral(".example")), mail);
    }
};

TESSALY_TEST_MAIN(TestAbout)
#include "tst_about.moc"

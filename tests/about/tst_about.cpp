#include "about/About.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "base/ProgramInfo.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using testing::dataRow;
using testing::ProgramFolder;
using testing::scripted;

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void init() { scripted().reset(); }

    void textsFollowTheProgram_data() {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<QString>("version");
        dataRow("no preferences file", QByteArray(), QStringLiteral("Version 2.0"));
        dataRow("version key", QByteArray("[Main]\nVersion = \"3.1 beta\"\n"), QStringLiteral("Version 3.1 beta"));
        dataRow("version in another section", QByteArray("[Default]\nVersion=7\n"), QStringLiteral("Version 2.0"));
    }
    void textsFollowTheProgram() {
        QFETCH(QByteArray, preferences);
        QFETCH(QString, version);
        ProgramFolder folder;
        if (!preferences.isEmpty())
            folder.writePreferences(preferences);
        TForms forms = CreateForms(folder.executablePath(), {});
        TAboutForm* about = forms.AboutForm.get();
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
        QCOMPARE(about->labProgramName->text(), QStringLiteral("Tessaly"));
        QCOMPARE(about->labVersion->text(), version);
        QCOMPARE(about->labLegalNotice->text(), QString::fromLatin1(MakerLegalNotice));
        QCOMPARE(about->labRightsReserved->text(), QString::fromLatin1(MakerRightsReserved));
        QCOMPARE(about->labVisitWebsite->text(), QStringLiteral("Visit our website"));
        QCOMPARE(about->labWebsite->text(), QString::fromLatin1(MakerWebSite));
        QCOMPARE(about->btnTech->text(), QStringLiteral("Tech Support"));
        QCOMPARE(about->btnSales->text(), QStringLiteral("Sales Support"));
        QCOMPARE(about->btnOK->text(), QStringLiteral("&OK"));
        // Assistive technology reads the same texts, including those filled in after creation.
        QCOMPARE(about->labVersion->accessibleName(), version);
        QCOMPARE(about->labWebsite->accessibleName(), QString::fromLatin1(MakerWebSite));
        QCOMPARE(about->btnOK->accessibleName(), QStringLiteral("OK"));
    }

    void layoutKeepsItsPlaces() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TAboutForm* about = forms.AboutForm.get();
        QCOMPARE(about->size(), QSize(503, 290));
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QCOMPARE(about->font().pointSize(), 8);
        QCOMPARE(about->Panel1->geometry(), QRect(0, 0, 503, 167));
        QCOMPARE(about->imgbk->geometry(), QRect(0, 0, 117, 167));
        QVERIFY(!about->imgbk->pixmap().isNull());
        QCOMPARE(about->Image2->geometry(), QRect(117, 0, 386, 167));
        QCOMPARE(about->panBottom->geometry(), QRect(0, 167, 503, 123));
        const QList<QPair<QLabel*, QPoint>> labels{
            {about->labProgramName, {136, 14}},   {about->labVersion, {136, 32}},
            {about->labLegalNotice, {136, 76}},   {about->labRightsReserved, {136, 92}},
            {about->labVisitWebsite, {136, 123}}, {about->labWebsite, {136, 139}}};
        for (const auto& [label, at] : labels) {
            QCOMPARE(label->pos(), at);
            QVERIFY2(about->Panel1->rect().contains(label->geometry()), qPrintable(label->objectName()));
        }
        QCOMPARE(about->btnTech->geometry(), QRect(16, 88, 75, 25));
        QCOMPARE(about->btnSales->geometry(), QRect(104, 88, 75, 25));
        QCOMPARE(about->btnOK->geometry(), QRect(408, 88, 75, 25));
        for (QLabel* product : about->labProducts)
            QVERIFY2(product->geometry().bottom() < about->btnTech->y(), qPrintable(product->objectName()));
        QCOMPARE(about->labWebsite->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(about->labWebsite->font().underline());
        QCOMPARE(about->labWebsite->palette().color(QPalette::WindowText), QColor(Qt::blue));
    }

    void controlsAreFoundByName() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        TAboutForm* about = forms.AboutForm.get();
        QCOMPARE(about->objectName(), QStringLiteral("AboutForm"));
        for (const char* name :
             {"Panel1", "imgbk", "Image2", "labProgramName", "labVersion", "labLegalNotice", "labRightsReserved",
              "labVisitWebsite", "labWebsite", "panBottom", "btnTech", "btnSales", "btnOK"})
            QVERIFY2(about->findChild<QWidget*>(QString::fromLatin1(name)), name);
    }

    void linksGoToTheShell_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("target");
        QTest::newRow("web site") << "labWebsite" << QString::fromLatin1(MakerWebSite);
        QTest::newRow("tech support") << "btnTech" << QStringLiteral("mailto:support@tessaly.example");
        QTest::newRow("sales support") << "btnSales" << QStringLiteral("mailto:sales@tessaly.example");
        for (int i = 0; i < int(std::size(RelatedProducts)); ++i)
            QTest::addRow("product %d", i + 1)
                << QStringLiteral("labProduct%1").arg(i + 1) << QString::fromLatin1(RelatedProducts[i].address);
    }
    void linksGoToTheShell() {
        QFETCH(QString, control);
        QFETCH(QString, target);
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        forms.MainForm->show();
        forms.MainForm->tbtnAboutClick();
        auto* widget = forms.AboutForm->findChild<QWidget*>(control);
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
        QCOMPARE(scripted().shellOpened, QStringList{target});
        // A link only hands its target over; the dialog stays open.
        QVERIFY(forms.AboutForm->isVisible());
        QVERIFY(scripted().messages.isEmpty());
        forms.AboutForm->close();
    }

    void otherMouseButtonsOpenNothing() {
        ProgramFolder folder;
        TForms forms = CreateForms(folder.executablePath(), {});
        forms.MainForm->show();
        forms.MainForm->tbtnAboutClick();
        QTest::mouseClick(forms.AboutForm->labWebsite, Qt::RightButton);
        QVERIFY(scripted().shellOpened.isEmpty());
        forms.AboutForm->close();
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
        for (const char* mail : {MakerSupportMail, MakerSalesMail})
            QVERIFY2(QString::fromLatin1(mail).endsWith(QStringLiteral(".example")), mail);
    }
};

TESSALY_TEST_MAIN(TestAbout)
#include "tst_about.moc"

#include "about/About.h"
#include "app/Forms.h"
#include "app/Main.h"
#include "base/Fonts.h"
#include "support/TestMain.h"
#include "support/Window.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>

namespace {
// The texts of `window` drawn in a face other than `expected`, as "object: family".
QStringList otherFaces(const QWidget& window, const QStringList& expected) {
    QStringList found;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(&window));
    for (const QWidget* widget : widgets) {
        if (!qobject_cast<const QLabel*>(widget) && !qobject_cast<const QAbstractButton*>(widget))
            continue;
        const QString family = QFontInfo(widget->font()).family();
        if (!expected.contains(family))
            found << widget->objectName() + QStringLiteral(": ") + family;
    }
    return found;
}
} // namespace

// With only the Liberation faces installed the system's default face is Liberation Mono: no text
// of Tessaly may fall back to it.
class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")),
                 "Liberation Sans is missing: install the Debian package fonts-liberation2");
        UseWindowFonts();
    }

    // Qt's own boxes and dialogs take the application font.
    void messageBoxes() {
        const QMessageBox box(QMessageBox::Information, QStringLiteral("Add More Videos"),
                              QStringLiteral("Please add at least 2 videos to the task for joining."));
        QCOMPARE(QFontInfo(box.font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial Black"))).family(), QStringLiteral("Liberation Sans"));
    }

    // The welcome picture's first film strip begins at x 495 beside the subtitle's line.
    void welcomeSubtitleStaysClearOfThePicture() {
        testing::ProgramFolder folder;
        const TForms forms = CreateForms(folder.executablePath(), {});
        const QLabel* subtitle = testing::control<QLabel>(*forms.MainForm, "labDecription");
        QVERIFY2(subtitle->geometry().right() < 495, qPrintable(QString::number(subtitle->geometry().right())));
    }

    void everyWindowsTexts() {
        testing::ProgramFolder folder;
        const TForms forms = CreateForms(folder.executablePath(), {});
        const QStringList sans{QStringLiteral("Liberation Sans")};
        for (const QWidget* window : std::initializer_list<const QWidget*>{
                 forms.MainForm.get(), forms.AboutForm.get(), forms.opSettingForm.get(), forms.SettingForm.get()})
            QCOMPARE(otherFaces(*window, sans), QStringList());
    }
};

TESSALY_TEST_MAIN(TestFonts)
#include "tst_fonts.moc"

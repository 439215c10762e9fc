/*
 * Builds the About dialog as a white top panel, holding a side picture and the product's text
 * labels, over a raised bottom panel of related-product links and three buttons. The constructor
 * creates every widget with empty texts where they depend on the program's values, then calls
 * FormCreate to fill them. Link labels are underlined, blue and watched by the dialog itself, so
 * eventFilter turns a left-button release on one into its click handler. Every handler hands an
 * address to platform::ShellOpen, except OK, which closes the dialog.
 */
#include "about/About.h"

#include "base/Pictures.h"
#include "base/ProgramInfo.h"
#include "platform/Services.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
// The top panel takes TopHeight of the client height and the bottom panel the remaining 123 pixels
// (290 − 167).
constexpr int AboutClientWidth = 503;
constexpr int AboutClientHeight = 290;
constexpr int TopHeight = 167;
// Image2 fills the rest of the top panel beside the picture, 386 pixels (503 − 117); TextLeft puts
// the texts 19 pixels right of the picture's edge.
constexpr int SideWidth = 117;
constexpr int TextLeft = 136;

// The accessible name follows the text, and adjustSize refits a label that was created with an
// empty text.
void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text);
    label->adjustSize();
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x, int y) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // The '&' mnemonic marker is dropped from the spoken name, so "&OK" is read as "OK".
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    button->setGeometry(x, y, 75, 25);
    return button;
}
} // namespace

TAboutForm::TAboutForm(QWidget* mainWindow, const QString& versionText)
    : TDialogForm(mainWindow, QStringLiteral("About"), AboutClientWidth, AboutClientHeight),
      m_versionText(versionText) {
    setObjectName(QStringLiteral("AboutForm"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, AboutClientWidth, TopHeight);
    imgbk = new TImage(Panel1);
    imgbk->setObjectName(QStringLiteral("imgbk"));
    imgbk->setGeometry(0, 0, SideWidth, TopHeight);
    imgbk->setScaledContents(true);
    imgbk->setPixmap(SvgPixmap(QStringLiteral("about_side.svg"), imgbk->size()));
    Image2 = new QLabel(Panel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(SideWidth, 0, AboutClientWidth - SideWidth, TopHeight);
    Image2->setAutoFillBackground(true);
    // Auto-fill with a white window colour makes Image2 paint a white ground behind the text
    // labels.
    QPalette white = Image2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Image2->setPalette(white);

    // The texts that depend on the program's values are filled by FormCreate.
    labProgramName = MakeLabel(Panel1, "labProgramName", QString(), TextLeft, 14);
    QFont bold = labProgramName->font();
    bold.setBold(true);
    labProgramName->setFont(bold);
    labVersion = MakeLabel(Panel1, "labVersion", QString(), TextLeft, 32);
    labLegalNotice = MakeLabel(Panel1, "labLegalNotice", QString(), TextLeft, 76);
    labRightsReserved = MakeLabel(Panel1, "labRightsReserved", QString::fromLatin1(MakerRightsReserved), TextLeft, 92);
    labVisitWebsite = MakeLabel(Panel1, "labVisitWebsite", QStringLiteral("Visit our website"), TextLeft, 123);
    labWebsite = MakeLink(Panel1, "labWebsite", QString(), TextLeft, 139);

    auto* bottom = new QFrame(this);
    bottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panBottom = bottom;
    panBottom->setObjectName(QStringLiteral("panBottom"));
    panBottom->setGeometry(0, TopHeight, AboutClientWidth, AboutClientHeight - TopHeight);
    labRelatedProducts =
        MakeLabel(panBottom, "labRelatedProducts",
                  QStringLiteral("More from ") + QString::fromLatin1(MakerName) + QLatin1Char(':'), 16, 14);
    // The product links start at y 34, each one 18 pixels below the last.
    int top = 34;
    for (const RelatedProduct& product : RelatedProducts) {
        // Names are numbered from 1 (labProduct1, labProduct2, ...). A label's index in
        // labProducts is its entry's index in RelatedProducts, which labProductClick relies on.
        const QByteArray name = "labProduct" + QByteArray::number(labProducts.size() + 1);
        labProducts << MakeLink(panBottom, name.constData(), QString::fromUtf8(product.name), 28, top);
        top += 18;
    }
    btnTech = MakeButton(panBottom, "btnTech", QStringLiteral("Tech Support"), 16, 88);
    btnSales = MakeButton(panBottom, "btnSales", QStringLiteral("Sales Support"), 104, 88);
    btnOK = MakeButton(panBottom, "btnOK", QStringLiteral("&OK"), 408, 88);
    // As the default button, OK is pressed by Enter.
    btnOK->setDefault(true);
    connect(btnTech, &QPushButton::clicked, this, &TAboutForm::btnTechClick);
    connect(btnSales, &QPushButton::clicked, this, &TAboutForm::btnSalesClick);
    connect(btnOK, &QPushButton::clicked, this, &TAboutForm::btnOKClick);
    setTabOrder(btnOK, btnTech);
    setTabOrder(btnTech, btnSales);

    // FormCreate runs last because it sets the texts of labels that must already exist.
    FormCreate();
}

QLabel* TAboutForm::MakeLink(QWidget* parent, const char* name, const QString& text, int x, int y) {
    QLabel* label = MakeLabel(parent, name, text, x, y);
    QFont underlined = label->font();
    underlined.setUnderline(true);
    label->setFont(underlined);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    // With this filter installed, a click on the link reaches TAboutForm::eventFilter.
    label->installEventFilter(this);
    return label;
}

void TAboutForm::FormCreate() {
    SetLabelText(labProgramName, QString::fromLatin1(ProductName));
    SetLabelText(labVersion, QStringLiteral("Version ") + m_versionText);
    SetLabelText(labLegalNotice, QString::fromLatin1(MakerLegalNotice));
    // The web site label's text is also the address labWebsiteClick opens.
    SetLabelText(labWebsite, QString::fromLatin1(MakerWebSite));
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release acts, and it is consumed; every other event goes on to QDialog's
    // filter.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == labWebsite) {
            labWebsiteClick();
            return true;
        }
        // indexOf gives -1 for any watched object that is not a product label.
        const qsizetype index = labProducts.indexOf(static_cast<QLabel*>(watched));
        if (index >= 0) {
            labProductClick(int(index));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::labWebsiteClick() {
    platform::ShellOpen(this, labWebsite->text());
}

void TAboutForm::labProductClick(int index) {
    // `index` is the label's position in labProducts, which follows the order of RelatedProducts.
    platform::ShellOpen(this, QString::fromLatin1(RelatedProducts[index].address));
}

void TAboutForm::btnTechClick() {
    // The maker's support address opens as a mailto link.
    platform::ShellOpen(this, QStringLiteral("mailto:") + QString::fromLatin1(MakerSupportMail));
}

void TAboutForm::btnSalesClick() {
    platform::ShellOpen(this, QStringLiteral("mailto:") + QString::fromLatin1(MakerSalesMail));
}

void TAboutForm::btnOKClick() {
    close();
}

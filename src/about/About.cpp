#include "about/About.h"

#include "app/Main.h"

TAboutForm::TAboutForm(TMainForm* mainForm) : QDialog(nullptr), m_main(mainForm) {
    setObjectName(QStringLiteral("AboutForm"));
}

void TAboutForm::labWebsiteClick() {}
void TAboutForm::btnTechClick() {}
void TAboutForm::btnSalesClick() {}
void TAboutForm::btnOKClick() {}

#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TMainForm;

// The About dialog: product name, version text, the maker's notice, web site and mail addresses.
class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(TMainForm* mainForm);

    QWidget* Panel1 = nullptr;
    QLabel* imgbk = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* labProgramName = nullptr;
    QLabel* labVersion = nullptr;
    QLabel* labLegalNotice = nullptr;
    QLabel* labRightsReserved = nullptr;
    QLabel* labVisitWebsite = nullptr;
    QLabel* labWebsite = nullptr;
    QWidget* panBottom = nullptr;
    QPushButton* btnTech = nullptr;
    QPushButton* btnSales = nullptr;
    QPushButton* btnOK = nullptr;

    void labWebsiteClick();
    void btnTechClick();
    void btnSalesClick();
    void btnOKClick();

private:
    TMainForm* m_main;
};

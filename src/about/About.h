#pragma once

#include "base/Widgets.h"

#include <QList>

class QLabel;
class QPushButton;

// A page of the maker's that the About dialog links to besides its own web site.
struct RelatedProduct {
    const char* name;
    const char* address;
};

// The maker's other programs, listed in the lower panel of the About dialog.
inline constexpr RelatedProduct RelatedProducts[] = {
    {"Tessaly Splitter: cut long videos into parts", "https://www.tessaly.example/splitter/"},
    {"Tessaly Converter: change a video's format", "https://www.tessaly.example/converter/"},
};

// The About dialog: product name, version text, the maker's notice, web site and mail addresses.
// Created once after the main window.
class TAboutForm : public TDialogForm {
    Q_OBJECT

public:
    // `mainWindow` is disabled while the dialog is open; `versionText` is shown under the name.
    TAboutForm(QWidget* mainWindow, const QString& versionText);

    void labWebsiteClick();
    void labProductClick(int index);
    void btnTechClick();
    void btnSalesClick();
    void btnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QLabel* MakeLink(QWidget* parent, const char* name, const QString& text, int x, int y);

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
    QLabel* labRelatedProducts = nullptr;
    QList<QLabel*> labProducts;
    QPushButton* btnTech = nullptr;
    QPushButton* btnSales = nullptr;
    QPushButton* btnOK = nullptr;

    QString m_versionText;
};

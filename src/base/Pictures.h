#pragma once

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>

// The program's pictures, drawn as SVG and built into the program as resources under ":/images/".

// `name` (for example "tb_start.svg") rendered at `size`; a null pixmap when there is no such picture.
QPixmap SvgPixmap(const QString& name, const QSize& size);

// The greyed, faded form of `pixmap` that disabled buttons show.
QPixmap DisabledForm(const QPixmap& pixmap);

// An icon with the enabled picture and its greyed form for the disabled state.
QIcon ButtonIcon(const QString& name, const QSize& size);

// The welcome picture, a JPEG decoded with libjpeg.
QPixmap WelcomePicture();

// A picture that looks the same whether its window is enabled or not: a dialog disables the main
// window while it is open, and the welcome picture and the logo should not turn grey meanwhile.
class TImage : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

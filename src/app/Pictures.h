#pragma once

#include <QIcon>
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

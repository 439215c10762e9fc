/*
 * Renders SVG resources into pixmaps, derives greyed disabled forms and two-state button icons
 * from them, loads the welcome JPEG, and has TImage paint its pixmap either scaled to its contents
 * or centred in them.
 */
#include "base/Pictures.h"

#include "base/JpegImage.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QPixmap SvgPixmap(const QString& name, const QSize& size) {
    QSvgRenderer renderer(QStringLiteral(":/images/") + name);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap DisabledForm(const QPixmap& pixmap) {
    // A non-premultiplied format lets the colour be set to grey and the alpha lowered
    // independently of each other.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Black becomes grey 110 and white becomes 237; an opaque pixel's alpha drops from 255
            // to 153.
            const int grey = qGray(line[x]) / 2 + 110;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 6 / 10);
        }
    }
    return QPixmap::fromImage(image);
}

QIcon ButtonIcon(const QString& name, const QSize& size) {
    const QPixmap normal = SvgPixmap(name, size);
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(DisabledForm(normal), QIcon::Disabled);
    return icon;
}

QPixmap WelcomePicture() {
    QFile file(QStringLiteral(":/images/welcome.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QPixmap::fromImage(DecodeJpeg(file.readAll()));
}

void TImage::paintEvent(QPaintEvent* event) {
    const QPixmap picture = pixmap();
    if (picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // When the picture is not scaled, it is centred: a 100×50 picture in contents centred at
    // (200,100) is drawn from (150,75).
    if (hasScaledContents())
        painter.drawPixmap(contentsRect(), picture);
    else
        painter.drawPixmap(QRect(QPoint(0, 0), picture.size())
                               .translated(contentsRect().center() - QPoint(picture.width() / 2, picture.height() / 2)),
                           picture);
}

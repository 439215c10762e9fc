#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a baseline or progressive JPEG with libjpeg into an RGB image; a null image when the data
// is no JPEG libjpeg can read.
QImage DecodeJpeg(const QByteArray& data);

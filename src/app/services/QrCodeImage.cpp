/*
 * Encodes a text with libqrencode and paints the resulting module grid into an image.
 */
#include "app/services/QrCodeImage.h"

#include <qrencode.h>

#include <QPainter>

#include <memory>

namespace quorvant {

namespace {

constexpr int kQuietZoneModules = 4;

}  // namespace

QImage QrCodeImage(const QString& text, int moduleSize)
{
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits; the final 1 keeps upper and
    // lower case apart. The deleter frees the code on each way out.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code) {
        return {};
    }
    const int modules = code->width;
    // The quiet zone counts on both sides: 21 modules at 4 pixels give (21 + 8) * 4 = 116 pixels.
    const int side = (modules + 2 * kQuietZoneModules) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Only the lowest bit says dark or light; the higher bits describe the module's role.
            if (code->data[y * modules + x] & 1) {
                painter.fillRect((x + kQuietZoneModules) * moduleSize,
                                 (y + kQuietZoneModules) * moduleSize, moduleSize, moduleSize,
                                 Qt::black);
            }
        }
    }
    return image;
}

}  // namespace quorvant

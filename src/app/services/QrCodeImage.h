#pragma once

#include <QImage>
#include <QString>

namespace quorvant {

// `text` as a QR code (error correction level M) with the standard quiet zone, `moduleSize`
// pixels per module, black on white. A null image when the text does not fit a QR code.
QImage QrCodeImage(const QString& text, int moduleSize);

}  // namespace quorvant

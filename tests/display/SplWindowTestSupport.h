/*
 * Helpers for tests of the SPL window: they clear its stored settings, paint a given state into an
 * image without a window, and count pixels of one colour. A typical check renders a state and then
 * counts a colour inside one box of the image.
 */
#pragma once

#include <QImage>
#include <QPainter>
#include <QSettings>

#include "display/SplWindowPainter.h"

namespace quorvant::test {

// Removes what an SPL window stored, so every test starts from the defaults.
inline void ForgetSplWindowSettings()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmark"),
                    QStringLiteral("Quorvant"));
    store.remove(QStringLiteral("Settings/SPL Window"));
    store.sync();
}

// With QUORVANT_SPL_RENDER_DIR set, saves a rendered window there as NAME.png, to look at.
inline void SaveRenderIfAsked(const QImage& image, const QString& name)
{
    const QByteArray folder = qgetenv("QUORVANT_SPL_RENDER_DIR");
    if (!folder.isEmpty()) {
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name +
                   QStringLiteral(".png"));
    }
}

inline QImage RenderSpl(const SplWindowState& state, QSize size, SplPaintResult* result = nullptr)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const SplPaintResult painted = SplWindowPainter::Paint(painter, image.rect(), state);
    if (result != nullptr) {
        *result = painted;
    }
    return image;
}

inline int CountColour(const QImage& image, const QRect& area, QColor colour)
{
    int count = 0;
    // Clipping keeps pixel() within the image; an area wholly outside gives an empty rectangle and
    // a count of 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // Only exact matches count, so pixels blended by antialiasing are left out.
            count += image.pixel(x, y) == colour.rgb() ? 1 : 0;
        }
    }
    return count;
}

}  // namespace quorvant::test

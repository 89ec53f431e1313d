#include "report/ReportFont.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace quorvant {

int FontPixelHeight(double points, const FontScale& scale)
{
    const double shownPoints = scale.printing ? points : points + 2.0;
    const double divisor = scale.printing && scale.preview ? 12.0 : 72.0;
    return static_cast<int>(std::lround(shownPoints * scale.dpiY / divisor));
}

QFont ReportFont(double points, bool bold, const FontScale& scale)
{
    QFont font(QStringLiteral("Arial"));
    // A device of very low resolution would ask for a zero-pixel font, which Qt refuses.
    font.setPixelSize(std::max(1, FontPixelHeight(points, scale)));
    font.setBold(bold);
    return font;
}

}  // namespace quorvant

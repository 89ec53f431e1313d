#pragma once

#include <QColor>
#include <QString>

#include "display/SplWindowState.h"

namespace quorvant {

// The texts and colours of one SPL window item: its label (box or line form), its value text
// and the colour the value is drawn in. Items outside 0..17 have empty texts.
class SplItemTexts {
public:
    // "Continuous LAeq:" in a box, "Continuous LAeq" in a line.
    static QString BoxLabel(int item, const SplWindowState& state);
    static QString LineLabel(int item, const SplWindowState& state);
    // "97.3dB" in a box, ": 97.3dB" in a line; "---.-dB" when the value is not available.
    static QString BoxValue(int item, const SplWindowState& state);
    static QString LineValue(int item, const SplWindowState& state);
    static QColor ValueColour(int item, const SplWindowState& state, bool inBox);

    // Whether the item has no value to show now (dashes instead).
    static bool ShowsDashes(int item, const SplWindowState& state);
    // The dB value of a level, Leq or budget item (0 for the others).
    static double Level(int item, const SplWindowState& state);
    // "30sec", "5min", "1hour": a period as the labels give it.
    static QString PeriodText(std::uint32_t seconds);

private:
    static QString ValueText(int item, const SplWindowState& state, const char* prefix);
};

}  // namespace quorvant

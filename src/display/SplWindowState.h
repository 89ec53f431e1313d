#pragma once

#include <QImage>
#include <QString>

#include "display/SplWindowLayout.h"
#include "leq/CRemainingLEQ.h"
#include "monitor/ISplWindow.h"

namespace quorvant {

// A limit profile's word on the live log: while a rule is over its warning level or its alarm is
// open, a banner names the rule and its value and the big digits take the warning or limit
// colour.
struct SplAlarmBanner {
    enum class Level { None, Warning, Limit };

    Level level = Level::None;
    QString text;  // "LAeq 15 min 101.2 dB (limit 100 dB)"

    bool operator==(const SplAlarmBanner&) const = default;
};

// Everything the SPL window paints. The paint routine takes this and nothing else, so the window
// renders into a widget or an image alike.
struct SplWindowState {
    SplWindowState() { values.periodLeq = values.rollingLeq = 0.0; }

    SplValues values;
    double peakWarning = 135.0;  // LCpeak
    double lmaxWarning = 105.0;
    double leqWarning = 99.0;
    int guideline = 0;  // of the log the graph page shows
    int colourChoice = 0;
    SplWindowLayout layout = DefaultSplLayout();
    bool showRemaining = true;
    bool showRemainingControls = false;
    RemainingLeqValues remaining;
    bool resetHovered = false;
    QImage logo;  // null: no footer
    QString footerText;
    SplAlarmBanner alarm;
};

}  // namespace quorvant

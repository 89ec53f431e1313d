#pragma once

#include <QImage>
#include <QString>

#include "display/SplWindowLayout.h"
#include "leq/CRemainingLEQ.h"
#include "monitor/ISplWindow.h"

namespace quorvant {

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
};

}  // namespace quorvant

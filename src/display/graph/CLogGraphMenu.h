#pragma once

#include <QMenu>

namespace quorvant {

class CLogFrame;
class GPopupMenu;

// Command ids of the graph's popup menu.
enum LogGraphCommand {
    kCmdZoomByValue = 32881,
    kCmdShowPeak = 32883,
    kCmdShowMin = 32847,
    kCmdShowMax = 32848,
    kCmdShowAve = 32849,
    kCmdShowRolling = 32852,
    kCmdShowPeriod = 32850,
    kCmdOctavePeriodFirst = 32888,  // 31.5 Hz; + band - 1 up to 16 kHz
    kCmdShowSession = 32851,
    kCmdOctaveSessionFirst = 32899,
    kCmdShowZoomed = 32877,
    kCmdShowPercentile = 32887,
    kCmdSetupPercentile = 32898,
};

// The popup menu of the log graph: the curves to show, the zoom dialog and the percentile box.
// The percentile items follow the curve items after a separator, so the percentile box can be
// reached at all.
QMenu* BuildLogGraphMenu();

// Ticks, enables and removes the items for the log the page shows now.
void PrepareLogGraphMenu(GPopupMenu& menu, const CLogFrame& frame);

// Toggles the curve or percentile flag of a command and repaints; false for a command that is
// not a toggle (the two dialogs).
bool ToggleLogGraphFlag(CLogFrame& frame, int command);

}  // namespace quorvant

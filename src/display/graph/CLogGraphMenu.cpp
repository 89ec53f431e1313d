/*
 * Builds the graph's popup menu, fits it to the log on show and carries out its toggles. The
 * command id stored in an item links it to its setting and its handling. A new menu starts with
 * the full set of items; preparing it then ticks, disables or removes them according to the page's
 * settings, log and guideline. A chosen toggle is looked up by id, flipped in the page's settings
 * and followed by a repaint.
 */
#include "display/graph/CLogGraphMenu.h"

#include <QAction>

#include "display/GPopupMenu.h"
#include "display/graph/CLogFrame.h"
#include "display/graph/LogGraphSettings.h"
#include "leq/CLeqData.h"
#include "leq/LogInfoRecord.h"

namespace quorvant {

namespace {

// Entry 0 is band 1, so the list must hold at least kBandCount - 1 names.
const char* const kBandNames[] = {"31.5 Hz", "63 Hz", "125 Hz", "250 Hz", "500 Hz",
                                  "1 kHz",   "2 kHz", "4 kHz",  "8 kHz",  "16 kHz"};
// Compared with the time of the last record: one at 60 s leaves the zoom dialog disabled, one at
// 61 s enables it.
constexpr double kShortestZoomableLog = 61.0;

QAction* AddItem(QMenu* menu, const char* text, int command, bool checkable = true)
{
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setData(command);
    action->setCheckable(checkable);
    return action;
}

void AddBandMenu(QMenu* menu, const char* title, int firstCommand)
{
    QMenu* bands = menu->addMenu(QString::fromLatin1(title));
    for (int b = 0; b < kBandCount - 1; ++b) {
        // The id encodes the band: 1 kHz is entry 5, so its period item gets 32888 + 5 = 32893,
        // which FlagOf turns back into band 6.
        AddItem(bands, kBandNames[b], firstCommand + b);
    }
}

void Set(GPopupMenu& menu, int command, bool checked, bool enabled)
{
    // An item that is not in the menu is passed over.
    if (QAction* action = menu.Find(command)) {
        action->setChecked(checked);
        action->setEnabled(enabled);
    }
}

bool* FlagOf(LogGraphSettings& s, int command)
{
    switch (command) {
        case kCmdShowPeak:
            return &s.showPeak;
        case kCmdShowMin:
            return &s.showMin;
        case kCmdShowMax:
            return &s.showMax;
        case kCmdShowAve:
            return &s.showAve;
        case kCmdShowRolling:
            return &s.showRolling;
        case kCmdShowPeriod:
            return &s.showPeriod;
        case kCmdShowSession:
            return &s.showSession;
        case kCmdShowZoomed:
            return &s.showZoomed;
        case kCmdShowPercentile:
            return &s.showPercentiles;
        default:
            break;
    }
    // The period range is tested first, so it must end before kCmdSetupPercentile and the session
    // ids: 32898 gives 11 here, which must not be below kBandCount.
    const int band = command - kCmdOctavePeriodFirst + 1;
    if (band >= 1 && band < kBandCount) {
        return &s.octavePeriod[static_cast<std::size_t>(band)];
    }
    const int sessionBand = command - kCmdOctaveSessionFirst + 1;
    if (sessionBand >= 1 && sessionBand < kBandCount) {
        return &s.octaveSession[static_cast<std::size_t>(sessionBand)];
    }
    return nullptr;
}

void PrepareBandItems(GPopupMenu& menu, const CLogFrame& frame, bool offered)
{
    const LogInfoRecord& info = frame.InfoInForce();
    const LogGraphSettings& s = frame.Settings();
    // Band 0 has no menu item, so the loop starts at 1.
    for (int band = 1; band < kBandCount; ++band) {
        const bool present = offered && info.guidelineParams.britishIndustrial.bandFlags[band] != 0;
        const int period = kCmdOctavePeriodFirst + band - 1;
        const int session = kCmdOctaveSessionFirst + band - 1;
        if (!present) {
            menu.RemoveItem(period);
            menu.RemoveItem(session);
            continue;
        }
        Set(menu, period, s.octavePeriod[static_cast<std::size_t>(band)], true);
        Set(menu, session, s.octaveSession[static_cast<std::size_t>(band)], true);
    }
}

}  // namespace

QMenu* BuildLogGraphMenu()
{
    // The menu is created without a parent, so the caller must take it over.
    auto* menu = new QMenu;
    AddItem(menu, "Zoom by Value", kCmdZoomByValue, false);
    menu->addSeparator();
    AddItem(menu, "Show LCpeak", kCmdShowPeak);
    AddItem(menu, "Show Min SPL", kCmdShowMin);
    AddItem(menu, "Show Max SPL", kCmdShowMax);
    AddItem(menu, "Show Ave SPL", kCmdShowAve);
    AddItem(menu, "Show Rolling Leq", kCmdShowRolling);
    AddItem(menu, "Show Period Leq", kCmdShowPeriod);
    AddBandMenu(menu, "Show Octave Period Leq", kCmdOctavePeriodFirst);
    AddItem(menu, "Show Session Leq", kCmdShowSession);
    AddBandMenu(menu, "Show Octave Session Leq", kCmdOctaveSessionFirst);
    AddItem(menu, "Show Zoomed Leq", kCmdShowZoomed);
    menu->addSeparator();
    AddItem(menu, "Show Percentile", kCmdShowPercentile);
    AddItem(menu, "Setup Percentile", kCmdSetupPercentile, false);
    return menu;
}

void PrepareLogGraphMenu(GPopupMenu& menu, const CLogFrame& frame)
{
    const CLeqData& log = frame.Log();
    const std::size_t n = log.RecordCount();
    const bool any = n >= 1;
    // The peak curve is offered only when the highest peak is above the highest maximum level;
    // otherwise its tick is hidden but the setting stays.
    const bool peakShown = log.HighestPeak() > log.HighestMaxLevel();
    const LogGraphSettings& s = frame.Settings();
    const std::int32_t guideline = frame.InfoInForce().guideline;

    // The record count is tested first, because n - 1 would wrap on an empty log.
    Set(menu, kCmdZoomByValue, false, any && log.RecordTime(n - 1) >= kShortestZoomableLog);
    Set(menu, kCmdShowPeak, s.showPeak && peakShown, any && peakShown);
    Set(menu, kCmdShowMax, s.showMax, any);
    Set(menu, kCmdShowMin, s.showMin, any);
    Set(menu, kCmdShowAve, s.showAve, any);
    Set(menu, kCmdShowSession, s.showSession, any);
    if (guideline == kGuidelineBritish || guideline == kGuidelineBritishIndustrial) {
        Set(menu, kCmdShowRolling, s.showRolling, any);
        Set(menu, kCmdShowPeriod, s.showPeriod, any);
        const bool octave =
            log.IsOctave() &&
            frame.InfoInForce().guidelineParams.britishIndustrial.octaveLogging != 0;
        PrepareBandItems(menu, frame, octave);
    } else {
        // Passing false removes every band item.
        PrepareBandItems(menu, frame, false);
        menu.RemoveItem(kCmdShowPeriod);
    }
    Set(menu, kCmdShowZoomed, s.showZoomed, any && frame.IsZoomed());
    // Enabled even for an empty log, unlike the curve items.
    Set(menu, kCmdShowPercentile, s.showPercentiles, true);
}

bool ToggleLogGraphFlag(CLogFrame& frame, int command)
{
    bool* flag = FlagOf(frame.Settings(), command);
    if (flag == nullptr) {
        return false;
    }
    *flag = !*flag;
    frame.Repaint();
    return true;
}

}  // namespace quorvant

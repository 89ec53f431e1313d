/*
 * Keeps the SPL window's settings in the current user's registry. Load runs its reads as one
 * chain, from the colour choice to the maximised state, and the small readers turn a number out of
 * range into a failed step that skips the rest. Save writes the fields under the same names but in
 * another order, which does no harm because each value is found by its name.
 */
#include "display/SplWindowSettings.h"

#include <cmath>

#include "core/qt/GRegistry.h"

namespace quorvant {
namespace {

// Load and Save share these names. If one changes, settings stored under the old name end Load's
// chain at that value.
const QString kKey = QStringLiteral("Settings\\SPL Window");
const QString kColourChoice = QStringLiteral("Color Choice");
const QString kPlacement = QStringLiteral("Placement");
const QString kAlwaysOnTop = QStringLiteral("Always On Top");
const QString kShowRemaining = QStringLiteral("Show Remaining LEQ");
const QString kShowCustom = QStringLiteral("Show Custom");
const QString kRemainingTime = QStringLiteral("Remaining LEQ Time");
const QString kRemainingMax = QStringLiteral("Remaining LEQ Max");
const QString kRemainingRestart = QStringLiteral("Remaining LEQ Restart");
const QString kRemainingThreshold = QStringLiteral("Remaining LEQ Threshold");
const QString kRemainingUseThreshold = QStringLiteral("Remaining LEQ Use Threshold");
const QString kWindowRect = QStringLiteral("Window Rect");
const QString kMaximized = QStringLiteral("Maximized");

constexpr int kLongestPerformance = 10080 * 60;  // a week, the dialog's limit

bool ReadColourChoice(const GRegistry& registry, int& choice)
{
    int value = 0;
    // The caller's field is set only after this check, so a stored 3 or -1 leaves the current
    // choice in place.
    if (!registry.ReadInt(kColourChoice, value) || value < 0 || value > 2) {
        return false;
    }
    choice = value;
    return true;
}

bool ReadLevel(const GRegistry& registry, const QString& name, double& level)
{
    double value = 0.0;
    // NaN and infinity are refused like a missing value, before the caller's level is touched.
    if (!registry.ReadDouble(name, value) || !std::isfinite(value)) {
        return false;
    }
    level = value;
    return true;
}

bool ReadRemaining(const GRegistry& registry, RemainingLeqSettings& remaining)
{
    int seconds = 0;
    // Accepts 1 to 604800 seconds; the lower bound also means the cast to unsigned keeps the
    // value.
    if (!registry.ReadInt(kRemainingTime, seconds) || seconds < 1 ||
        seconds > kLongestPerformance) {
        return false;
    }
    remaining.performanceTime = static_cast<std::uint32_t>(seconds);
    // The time is already stored here and stays even if one of these reads fails.
    return ReadLevel(registry, kRemainingMax, remaining.targetLeq) &&
           registry.ReadBool(kRemainingRestart, remaining.restartWhenFinished) &&
           ReadLevel(registry, kRemainingThreshold, remaining.threshold) &&
           registry.ReadBool(kRemainingUseThreshold, remaining.useThreshold);
}

}  // namespace

bool SplWindowSettings::Load()
{
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, kKey, false)) {
        return false;
    }
    // Each read is a step: the first value that is missing ends the reading.
    [[maybe_unused]] const bool complete =
        ReadColourChoice(registry, colourChoice) &&
        registry.ReadBinary(kPlacement, &layout, sizeof(layout)) &&
        registry.ReadBool(kAlwaysOnTop, alwaysOnTop) &&
        registry.ReadBool(kShowRemaining, showRemaining) &&
        registry.ReadBool(kShowCustom, showRemainingControls) &&
        ReadRemaining(registry, remaining) &&
        registry.ReadBinary(kWindowRect, windowRect.data(), sizeof(windowRect)) &&
        registry.ReadBool(kMaximized, maximized);
    // Tells that the key was opened, not that the chain reached its end: with "Show Custom"
    // missing, the four values before it are loaded and the result is still true.
    return true;
}

void SplWindowSettings::Save() const
{
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, kKey, true)) {
        return;
    }
    registry.WriteInt(kColourChoice, colourChoice);
    // Written as the struct's raw bytes, so reordering or resizing the members of SplWindowLayout
    // changes the stored format.
    registry.WriteBinary(kPlacement, &layout, sizeof(layout));
    registry.WriteBool(kAlwaysOnTop, alwaysOnTop);
    // Has to lie within 1 to 604800 for ReadRemaining to take it back.
    registry.WriteInt(kRemainingTime, static_cast<int>(remaining.performanceTime));
    registry.WriteDouble(kRemainingMax, remaining.targetLeq);
    registry.WriteBool(kRemainingRestart, remaining.restartWhenFinished);
    registry.WriteDouble(kRemainingThreshold, remaining.threshold);
    registry.WriteBool(kRemainingUseThreshold, remaining.useThreshold);
    registry.WriteBool(kShowRemaining, showRemaining);
    registry.WriteBool(kShowCustom, showRemainingControls);
    registry.WriteBinary(kWindowRect, windowRect.data(), sizeof(windowRect));
    registry.WriteBool(kMaximized, maximized);
}

}  // namespace quorvant

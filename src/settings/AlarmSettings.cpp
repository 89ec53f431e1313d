/*
 * Moves the alarm settings between an AlarmSettings value and five named values under one per-user
 * registry key. Loading starts from the struct's defaults and lets each readable value replace its
 * own field, so one bad entry does not cost the others. Saving writes the same names in a fixed
 * order, so the two functions must change together.
 */
#include "settings/AlarmSettings.h"

#include "core/qt/GRegistry.h"

namespace quorvant {

namespace {

const QString kAlarmsKey = QStringLiteral("Settings\\Alarms");
constexpr int kMaxTextLength = 4096;
constexpr int kLongestReminderMinutes = 24 * 60;

}  // namespace

AlarmSettings LoadAlarmSettings()
{
    AlarmSettings settings;
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, kAlarmsKey, false)) {
        return settings;
    }
    registry.ReadText(QStringLiteral("LiveProfile"), settings.liveProfile, kMaxTextLength);
    registry.ReadText(QStringLiteral("ViewedProfile"), settings.viewedProfile, kMaxTextLength);
    int minutes = 0;
    // Read into a local first, so a number outside 0 to 1440 never reaches the settings: 1440 is
    // taken, 1441 leaves the default 0.
    if (registry.ReadInt(QStringLiteral("ReminderMinutes"), minutes) && minutes >= 0 &&
        minutes <= kLongestReminderMinutes) {
        settings.reminderMinutes = minutes;
    }
    registry.ReadText(QStringLiteral("WebhookUrl"), settings.webhookUrl, kMaxTextLength);
    registry.ReadText(QStringLiteral("WebhookCaFile"), settings.webhookCaFile, kMaxTextLength);
    return settings;
}

bool SaveAlarmSettings(const AlarmSettings& settings)
{
    GRegistry registry;
    // The chain stops at the first failure, and values written before it stay written.
    return registry.Open(RegistryRoot::CurrentUser, kAlarmsKey, true) &&
           registry.WriteText(QStringLiteral("LiveProfile"), settings.liveProfile) &&
           registry.WriteText(QStringLiteral("ViewedProfile"), settings.viewedProfile) &&
           registry.WriteInt(QStringLiteral("ReminderMinutes"), settings.reminderMinutes) &&
           registry.WriteText(QStringLiteral("WebhookUrl"), settings.webhookUrl) &&
           registry.WriteText(QStringLiteral("WebhookCaFile"), settings.webhookCaFile);
}

}  // namespace quorvant

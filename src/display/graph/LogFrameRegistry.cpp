/*
 * Carries the log graph's settings and the current information record between memory and the
 * user's stored settings. Loading and saving open the same key and then hand over to ReadValues or
 * WriteValues, which go through the record, the flag table and the numbered percentile and octave
 * values. Both sides look values up by name, so a name changed on one side alone is no longer
 * found by the other. Reading gives up at the first failure, while writing carries on past one and
 * reports it in the result.
 */
#include "display/graph/LogFrameRegistry.h"

#include <QString>

#include "core/qt/GRegistry.h"
#include "leq/LogInfoRecord.h"

namespace quorvant {

namespace {

const QString kKey = QStringLiteral("Settings\\LogFrame");

// Puts the index in for "%1" as a plain decimal counted from 0: "Percentile %1" with 3 becomes
// "Percentile 3".
QString Numbered(const char* name, int index)
{
    return QString::fromLatin1(name).arg(index);
}

// The flags in the order they are written. Reading takes them in the same order except "Show
// Zoomed LEQ", which is read after "Visible Time While Log".
struct NamedFlag {
    const char* name;
    bool LogGraphSettings::*flag;
    bool readAfterVisibleTime;
};

constexpr NamedFlag kFlags[] = {
    {"Show Max SPL", &LogGraphSettings::showMax, false},
    {"Show Min SPL", &LogGraphSettings::showMin, false},
    {"Show Ave SPL", &LogGraphSettings::showAve, false},
    {"Show LC Peak", &LogGraphSettings::showPeak, false},
    {"Show Period LEQ", &LogGraphSettings::showPeriod, false},
    {"Show Session LEQ", &LogGraphSettings::showSession, false},
    {"Show Rolling LEQ", &LogGraphSettings::showRolling, false},
    {"Show Zoomed LEQ", &LogGraphSettings::showZoomed, true},
    {"Listen To Log Ch", &LogGraphSettings::listenToLogChannel, false},
    {"Listen To Both Ch", &LogGraphSettings::listenToBothChannels, false},
    {"Boost Playback 20dB", &LogGraphSettings::boostPlayback20dB, false},
};

bool ReadInfo(const GRegistry& registry, LogInfoRecord& currentInfo)
{
    // Read into a local first, so that currentInfo changes only once the tag has matched. The
    // record is stored as the raw bytes of the struct, which makes the layout of LogInfoRecord
    // part of the stored format.
    LogInfoRecord stored{};
    if (!registry.ReadBinary(QStringLiteral("LogInfo"), &stored, sizeof stored)) {
        return false;
    }
    if (stored.tag == kLogInfoTag) {
        currentInfo = stored;
    }
    // A record with another tag still counts as read; returning false here would keep all the
    // settings after it from loading.
    return true;
}

bool ReadOctaveFlags(const GRegistry& registry, const char* name,
                     std::array<bool, kBandCount>& flags)
{
    // Bands read before a missing one keep their stored flags: if band 4 is missing, 0 to 3 are
    // already set.
    for (int band = 0; band < kBandCount; ++band) {
        if (!registry.ReadBool(Numbered(name, band), flags[band])) {
            return false;
        }
    }
    return true;
}

bool ReadValues(const GRegistry& registry, LogGraphSettings& s, LogInfoRecord& currentInfo)
{
    if (!ReadInfo(registry, currentInfo)) {
        return false;
    }
    // The entry held back here is read after the visible time. When that time is missing,
    // showZoomed therefore keeps its value, although the listen and boost flags further down the
    // table have been taken.
    for (const NamedFlag& entry : kFlags) {
        if (!entry.readAfterVisibleTime &&
            !registry.ReadBool(QString::fromLatin1(entry.name), s.*entry.flag)) {
            return false;
        }
    }
    if (!registry.ReadInt(QStringLiteral("Visible Time While Log"), s.visibleTimeWhileLog) ||
        !registry.ReadBool(QStringLiteral("Show Zoomed LEQ"), s.showZoomed)) {
        return false;
    }
    // Flag and value go in pairs. If "Percentile 3" is missing, showPercentileN[3] is already
    // loaded while percentileN[3] stays at its default of 50.
    for (int i = 0; i < kPercentileCount; ++i) {
        if (!registry.ReadBool(Numbered("Show Percentile %1", i), s.showPercentileN[i]) ||
            !registry.ReadDouble(Numbered("Percentile %1", i), s.percentileN[i])) {
            return false;
        }
    }
    // The && chain reads from left to right and stops at the first failure, so a missing "Scale
    // Top" leaves scaleRange unread as well.
    return registry.ReadBool(QStringLiteral("Show Percentile"), s.showPercentiles) &&
           ReadOctaveFlags(registry, "Full Octave Period LEQ %1", s.octavePeriod) &&
           ReadOctaveFlags(registry, "Full Octave Session LEQ %1", s.octaveSession) &&
           registry.ReadInt(QStringLiteral("Scale Top"), s.scaleTop) &&
           registry.ReadInt(QStringLiteral("Scale Range"), s.scaleRange);
}

bool WriteOctaveFlags(GRegistry& registry, const char* name,
                      const std::array<bool, kBandCount>& flags)
{
    bool written = true;
    for (int band = 0; band < kBandCount; ++band) {
        // The call stands before "&& written" so that it runs even after an earlier band failed;
        // the other way round, one failure would skip the rest.
        written = registry.WriteBool(Numbered(name, band), flags[band]) && written;
    }
    return written;
}

bool WriteValues(GRegistry& registry, const LogGraphSettings& s, const LogInfoRecord& currentInfo)
{
    bool written =
        registry.WriteBinary(QStringLiteral("LogInfo"), &currentInfo, sizeof currentInfo);
    // The table is written straight through without regard to readAfterVisibleTime, since values
    // are found by name and the flag only steers reading.
    for (const NamedFlag& entry : kFlags) {
        written = registry.WriteBool(QString::fromLatin1(entry.name), s.*entry.flag) && written;
    }
    written = registry.WriteInt(QStringLiteral("Visible Time While Log"), s.visibleTimeWhileLog) &&
              written;
    for (int i = 0; i < kPercentileCount; ++i) {
        written = registry.WriteBool(Numbered("Show Percentile %1", i), s.showPercentileN[i]) &&
                  registry.WriteDouble(Numbered("Percentile %1", i), s.percentileN[i]) && written;
    }
    written = registry.WriteBool(QStringLiteral("Show Percentile"), s.showPercentiles) && written;
    written = WriteOctaveFlags(registry, "Full Octave Period LEQ %1", s.octavePeriod) && written;
    written = WriteOctaveFlags(registry, "Full Octave Session LEQ %1", s.octaveSession) && written;
    written = registry.WriteInt(QStringLiteral("Scale Top"), s.scaleTop) && written;
    return registry.WriteInt(QStringLiteral("Scale Range"), s.scaleRange) && written;
}

}  // namespace

bool LoadLogFrameSettings(LogGraphSettings& settings, LogInfoRecord& currentInfo)
{
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, kKey, false)) {
        return false;
    }
    // Values read before a failure stay; ReadBool/ReadInt/ReadDouble leave their target alone on
    // a failed read, so a failing value keeps its default too.
    return ReadValues(registry, settings, currentInfo);
}

bool SaveLogFrameSettings(const LogGraphSettings& settings, const LogInfoRecord& currentInfo)
{
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, kKey, true)) {
        return false;
    }
    return WriteValues(registry, settings, currentInfo);
}

}  // namespace quorvant

#include "display/graph/LogFrameRegistry.h"

#include <QString>

#include "core/qt/GRegistry.h"
#include "leq/LogInfoRecord.h"

namespace quorvant {

namespace {

const QString kKey = QStringLiteral("Settings\\LogFrame");

QString Numbered(const char* name, int index)
{
    return QString::fromLatin1(name).arg(index);
}

// The flags in the order they are read; writing uses the order of the stored table.
struct NamedFlag {
    const char* name;
    bool LogGraphSettings::*flag;
};

constexpr NamedFlag kReadFlags[] = {
    {"Show Max SPL", &LogGraphSettings::showMax},
    {"Show Min SPL", &LogGraphSettings::showMin},
    {"Show Ave SPL", &LogGraphSettings::showAve},
    {"Show LC Peak", &LogGraphSettings::showPeak},
    {"Show Period LEQ", &LogGraphSettings::showPeriod},
    {"Show Session LEQ", &LogGraphSettings::showSession},
    {"Show Rolling LEQ", &LogGraphSettings::showRolling},
    {"Listen To Log Ch", &LogGraphSettings::listenToLogChannel},
    {"Listen To Both Ch", &LogGraphSettings::listenToBothChannels},
    {"Boost Playback 20dB", &LogGraphSettings::boostPlayback20dB},
};

constexpr NamedFlag kWrittenFlags[] = {
    {"Show Max SPL", &LogGraphSettings::showMax},
    {"Show Min SPL", &LogGraphSettings::showMin},
    {"Show Ave SPL", &LogGraphSettings::showAve},
    {"Show LC Peak", &LogGraphSettings::showPeak},
    {"Show Period LEQ", &LogGraphSettings::showPeriod},
    {"Show Session LEQ", &LogGraphSettings::showSession},
    {"Show Rolling LEQ", &LogGraphSettings::showRolling},
    {"Show Zoomed LEQ", &LogGraphSettings::showZoomed},
    {"Listen To Log Ch", &LogGraphSettings::listenToLogChannel},
    {"Listen To Both Ch", &LogGraphSettings::listenToBothChannels},
    {"Boost Playback 20dB", &LogGraphSettings::boostPlayback20dB},
};

bool ReadInfo(const GRegistry& registry, LogInfoRecord& currentInfo)
{
    LogInfoRecord stored{};
    if (!registry.ReadBinary(QStringLiteral("LogInfo"), &stored, sizeof stored)) {
        return false;
    }
    if (stored.tag == kLogInfoTag) {
        currentInfo = stored;
    }
    return true;
}

bool ReadOctaveFlags(const GRegistry& registry, const char* name,
                     std::array<bool, kBandCount>& flags)
{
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
    for (const NamedFlag& entry : kReadFlags) {
        if (!registry.ReadBool(QString::fromLatin1(entry.name), s.*entry.flag)) {
            return false;
        }
    }
    if (!registry.ReadInt(QStringLiteral("Visible Time While Log"), s.visibleTimeWhileLog) ||
        !registry.ReadBool(QStringLiteral("Show Zoomed LEQ"), s.showZoomed)) {
        return false;
    }
    for (int i = 0; i < kPercentileCount; ++i) {
        if (!registry.ReadBool(Numbered("Show Percentile %1", i), s.showPercentileN[i]) ||
            !registry.ReadDouble(Numbered("Percentile %1", i), s.percentileN[i])) {
            return false;
        }
    }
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
        written = registry.WriteBool(Numbered(name, band), flags[band]) && written;
    }
    return written;
}

bool WriteValues(GRegistry& registry, const LogGraphSettings& s, const LogInfoRecord& currentInfo)
{
    bool written =
        registry.WriteBinary(QStringLiteral("LogInfo"), &currentInfo, sizeof currentInfo);
    for (const NamedFlag& entry : kWrittenFlags) {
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

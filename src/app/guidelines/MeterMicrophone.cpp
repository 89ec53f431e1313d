/*
 * Reads the selected channel's microphone entries through MeterSlot and turns them into dialog
 * text, falling back on the caller's text for an empty description or a class other than 1 and 2.
 */
#include "app/guidelines/MeterMicrophone.h"

#include "core/FixedText.h"
#include "core/TextCodec.h"
#include "report/ReportTexts.h"

namespace quorvant {

QString MeterMicrophoneText(const SettingsRecord& settings, const char* noneText)
{
    const std::string description =
        MicTypeNameOf(GetFixedText(settings.deviceDescription[MeterSlot(settings)]));
    if (description.empty()) {
        return QString::fromUtf8(noneText);
    }
    // The description is held in Windows-1252; unconverted, a byte above 127 would be misread as
    // UTF-8.
    return QString::fromStdString(Cp1252ToUtf8(description));
}

int MeterMicrophoneClass(const SettingsRecord& settings)
{
    return settings.micClass[MeterSlot(settings)];
}

QString MeterMicrophoneClassText(const SettingsRecord& settings, const char* unknownText)
{
    const int micClass = MeterMicrophoneClass(settings);
    if (micClass == 1 || micClass == 2) {
        return QString::number(micClass);
    }
    return QString::fromUtf8(unknownText);
}

}  // namespace quorvant

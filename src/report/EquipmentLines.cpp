#include "report/EquipmentLines.h"

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "report/CTextExportWriter.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

// The meter this system logs from when the log names no device.
constexpr const char* kDefaultDevice = "Norvex";

const char* MicClassText(std::int16_t micClass, const EquipmentWords& words)
{
    if (micClass == 1) {
        return words.class1;
    }
    if (micClass == 2) {
        return words.class2;
    }
    return words.unknownClass;
}

std::string TextOr(std::string text, const char* fallback)
{
    return text.empty() ? std::string(fallback) : text;
}

void WriteMicrophoneLines(CTextExportWriter& writer, const LogHeader& header,
                          const LogInfoRecord& info, const EquipmentWords& words)
{
    const std::string micType = TextOr(MicTypeName(info), words.unspecifiedMic);
    writer.LabelLine(words.micTypeAndClass,
                     FormatText("%s [%s]", micType.c_str(), MicClassText(info.micClass, words)));
    writer.LabelLine(words.sensitivity, FormatText("%.2lf mV/Pa", info.micSensitivity * 1000.0));
    writer.LabelLine(words.calibrationDate, info.micCalibrationDate != 0
                                                ? words.date(info.micCalibrationDate)
                                                : std::string(words.unknown));
    double difference = 0.0;
    if (SensitivityDifference(header, difference)) {
        writer.LabelLine(words.sensitivityDifference, FormatText("%.2lf dB", difference));
    }
    writer.LabelLine(words.verificationDate,
                     TextOr(StoredText(info.micVerificationDate), words.unknown));
}

void WriteDeviceLines(CTextExportWriter& writer, const LogInfoRecord& info,
                      const EquipmentWords& words)
{
    const std::string device = StoredText(info.deviceDescription);
    const bool soundCard = IsSoundCardLog(info);
    if (soundCard) {
        writer.LabelLine(words.soundCard, FormatText(words.soundCardFormat, device.c_str(),
                                                     info.soundCardSampleRate / 1000.0,
                                                     static_cast<unsigned>(info.soundCardBits)));
        writer.LabelLine(words.soundCardCalibration,
                         FormatText("%.2lf", info.soundCardCalibration));
        writer.LabelLine(words.preAmpGain, FormatText("%.0lf dBg", info.inputGain));
    } else {
        writer.LabelLine(words.measurementDevice, TextOr(device, kDefaultDevice));
    }
    writer.LabelLine(soundCard ? "Sibrant:" : "Quorvant:", StoredText(info.programVersion));
}

}  // namespace

const EquipmentWords kEnglishEquipmentWords = {
    "Mic Type & Class:",
    "<Unspecified>",
    "class 1",
    "class 2",
    "Unknown class",
    "Mic Sensitivity:",
    "Mic Calibration Date:",
    "Mic Sens Difference:",
    "Mic Verification Date:",
    "<Unknown>",
    "Soundcard:",
    "%s [%.1lfkHz, %ubits]",
    "Soundcard Calibration:",
    "Pre-amp Gain:",
    "Measurement Device:",
    EnglishDate,
};

void WriteEquipmentLines(CTextExportWriter& writer, const LogHeader& header,
                         const LogInfoRecord& info, const EquipmentWords& words)
{
    WriteMicrophoneLines(writer, header, info, words);
    WriteDeviceLines(writer, info, words);
}

}  // namespace quorvant

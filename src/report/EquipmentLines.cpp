/*
 * Builds the lines about the microphone and the measuring device as pairs of label and value, and
 * writes them to a text export on request. The words come from an EquipmentWords table, so another
 * language needs another table and no other code, except for the label of the program line, which
 * is fixed here. How many lines result depends on the log: the sensitivity difference can be
 * absent, and a sound card takes three lines where another device takes one.
 */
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
    // Any class other than 1 or 2, zero included, is reported as unknown.
    return words.unknownClass;
}

std::string TextOr(std::string text, const char* fallback)
{
    return text.empty() ? std::string(fallback) : text;
}

void AddMicrophoneLines(std::vector<LabelValue>& lines, const LogHeader& header,
                        const LogInfoRecord& info, const EquipmentWords& words)
{
    const std::string micType = TextOr(MicTypeName(info), words.unspecifiedMic);
    lines.push_back({words.micTypeAndClass,
                     FormatText("%s [%s]", micType.c_str(), MicClassText(info.micClass, words))});
    // Multiplied by 1000 to get from volts to millivolts: 0.05 is printed as "50.00 mV/Pa".
    lines.push_back({words.sensitivity, FormatText("%.2lf mV/Pa", info.micSensitivity * 1000.0)});
    // Zero stands for no calibration date and must not reach the date function, which would format
    // it as a real day.
    lines.push_back({words.calibrationDate, info.micCalibrationDate != 0
                                                ? words.date(info.micCalibrationDate)
                                                : std::string(words.unknown)});
    double difference = 0.0;
    // The line is left out altogether when no difference can be given, so callers cannot count on
    // fixed line positions.
    if (SensitivityDifference(header, difference)) {
        lines.push_back({words.sensitivityDifference, FormatText("%.2lf dB", difference)});
    }
    lines.push_back(
        {words.verificationDate, TextOr(StoredText(info.micVerificationDate), words.unknown)});
}

void AddDeviceLines(std::vector<LabelValue>& lines, const LogInfoRecord& info,
                    const EquipmentWords& words)
{
    const std::string device = StoredText(info.deviceDescription);
    const bool soundCard = IsSoundCardLog(info);
    if (soundCard) {
        // The format of each language has to take a text, a floating-point number and an unsigned
        // integer in this order. 44100 Hz and 16 bits end in "[44.1kHz, 16bits]". The cast gives
        // the bits the type that %u expects.
        lines.push_back({words.soundCard, FormatText(words.soundCardFormat, device.c_str(),
                                                     info.soundCardSampleRate / 1000.0,
                                                     static_cast<unsigned>(info.soundCardBits))});
        lines.push_back(
            {words.soundCardCalibration, FormatText("%.2lf", info.soundCardCalibration)});
        lines.push_back({words.preAmpGain, FormatText("%.0lf dBg", info.inputGain)});
    } else {
        // The default name is used in this branch only; a sound card without a description is
        // printed with an empty name.
        lines.push_back({words.measurementDevice, TextOr(device, kDefaultDevice)});
    }
    lines.push_back({soundCard ? "Sibrant:" : "Quorvant:", StoredText(info.programVersion)});
}

}  // namespace

// The entries are matched to the members by position. Nearly all are plain texts, so two swapped
// entries would still compile and put the wrong label on a line.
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

std::vector<LabelValue> EquipmentLineList(const LogHeader& header, const LogInfoRecord& info,
                                          const EquipmentWords& words)
{
    std::vector<LabelValue> lines;
    AddMicrophoneLines(lines, header, info, words);
    AddDeviceLines(lines, info, words);
    return lines;
}

void WriteEquipmentLines(CTextExportWriter& writer, const LogHeader& header,
                         const LogInfoRecord& info, const EquipmentWords& words)
{
    for (const LabelValue& line : EquipmentLineList(header, info, words)) {
        writer.LabelLine(line.label, line.value);
    }
}

}  // namespace quorvant

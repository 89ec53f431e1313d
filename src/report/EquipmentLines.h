#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvant {

class CTextExportWriter;
struct LogHeader;
struct LogInfoRecord;

// The labels and words of the microphone and device lines in one report language.
struct EquipmentWords {
    const char* micTypeAndClass;
    const char* unspecifiedMic;
    const char* class1;
    const char* class2;
    const char* unknownClass;
    const char* sensitivity;
    const char* calibrationDate;
    const char* sensitivityDifference;
    const char* verificationDate;
    const char* unknown;  // no calibration date, no verification date
    const char* soundCard;
    const char* soundCardFormat;  // device name, sample rate in kHz, bits
    const char* soundCardCalibration;
    const char* preAmpGain;
    const char* measurementDevice;
    std::string (*date)(std::int64_t absoluteTime);
};

extern const EquipmentWords kEnglishEquipmentWords;

// One line of a report: a label and its value (UTF-8).
struct LabelValue {
    std::string label;
    std::string value;
};

// From the microphone type to the line naming the program that recorded the log: the same lines
// in the text export and on paper.
std::vector<LabelValue> EquipmentLineList(const LogHeader& header, const LogInfoRecord& info,
                                          const EquipmentWords& words);
void WriteEquipmentLines(CTextExportWriter& writer, const LogHeader& header,
                         const LogInfoRecord& info, const EquipmentWords& words);

}  // namespace quorvant

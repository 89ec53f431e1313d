/*
 * Supplies the British reports with uncertainty values and with texts for period lengths and
 * octave bands.
 */
#include "report/BritishGuideline.h"

#include "leq/LogRecord.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

constexpr double kBandFrequencies[kBandCount] = {16.0,   31.5,   63.0,   125.0,  250.0,  500.0,
                                                 1000.0, 2000.0, 4000.0, 8000.0, 16000.0};
constexpr int kBand31_5Hz = 1;

}  // namespace

double BritishMeasurementUncertainty(int micClass)
{
    if (micClass == 1) {
        return 1.0;
    }
    if (micClass == 2) {
        return 1.5;
    }
    return 0.0;
}

std::string BritishPeriodText(std::int32_t periodLength)
{
    // Going through 32 bits gives a negative length the same text whether unsigned long has 32 or
    // 64 bits. 900 gives "15m", 90 gives "90s" and 0 gives "0m".
    const auto length = static_cast<unsigned long>(static_cast<std::uint32_t>(periodLength));
    if (length % 60 == 0) {
        return FormatText("%lum", length / 60);
    }
    return FormatText("%lus", length);
}

std::string OctaveBandLabel(int band)
{
    if (band < 0 || band >= kBandCount) {
        return "?";
    }
    const double frequency = kBandFrequencies[band];
    if (frequency > 999.0) {
        return FormatText("%.0lfkHz", frequency / 1000.0);
    }
    // Only 31.5 Hz needs a decimal; the others are whole numbers.
    return FormatText("%.*lfHz", band == kBand31_5Hz ? 1 : 0, frequency);
}

}  // namespace quorvant

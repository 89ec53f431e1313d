/*
 * Renders a log's guideline settings as JSON text, with the guideline number deciding which view
 * of the parameters is read. Both British forms build on the same three lengths, and the
 * industrial one adds its octave bands. An unknown guideline gives an empty string, which is not
 * JSON, so a caller has to test for it before embedding the result.
 */
#include "cli/GuidelineJson.h"

#include "core/JsonObject.h"
#include "leq/LogRecord.h"
#include "report/BritishGuideline.h"

namespace quorvant::cli {

namespace {

std::string BandsJson(const BritishIndustrialParams& params)
{
    std::string json = "[";
    for (int band = 0; band < kBandCount; ++band) {
        if (params.bandFlags[band] == 0) {
            continue;
        }
        // A size above 1 means a label already follows the bracket. With only bands 2 and 5
        // flagged, the first goes in without a comma and the second with one; with none flagged
        // the result is "[]".
        json += (json.size() > 1 ? "," : "") + JsonObject::Quoted(OctaveBandLabel(band));
    }
    return json + "]";
}

JsonObject PeriodJson(std::int32_t length, std::int32_t phase, std::int32_t rolling)
{
    JsonObject json;
    json.Add("period_length", length).Add("period_phase", phase).Add("rolling_length", rolling);
    return json;
}

std::string BritishJson(const BritishParams& params)
{
    return PeriodJson(params.periodLength, params.periodPhase, params.rollingLength).Text();
}

std::string BritishIndustrialJson(const BritishIndustrialParams& params)
{
    JsonObject json = PeriodJson(params.periodLength, params.periodPhase, params.rollingLength);
    // The bands are already JSON, so they go in raw; quoting them would turn the array into a
    // string. They are written even when octave logging is off.
    json.Add("octave_logging", params.octaveLogging != 0).AddRaw("bands", BandsJson(params));
    return json.Text();
}

std::string SpInfoJson(const SpInfoParams& params)
{
    // The age class is widened to int so that it is added as a number whatever small type the
    // record stores it in.
    JsonObject json;
    json.Add("arrangement", params.arrangementType)
        .AddDouble("k1", params.k1)
        .AddDouble("k3_level_position1", params.k3Position1)
        .AddDouble("k3_level_position2", params.k3Position2)
        .AddDouble("sigma1", params.sigma1)
        .AddDouble("sigma2", params.sigma2)
        .Add("age_class", int{params.audienceAgeClass})
        .AddDouble("reference_level", params.referenceLevel)
        .AddDouble("measured_level", params.measuredLevel);
    return json.Text();
}

}  // namespace

std::string GuidelineSettingsJson(const LogInfoRecord& info)
{
    // The record is packed: copy each view out before taking references into it.
    const GuidelineParams params = info.guidelineParams;
    switch (info.guideline) {
        case kGuidelineBritish:
            return BritishJson(params.british);
        case kGuidelineBritishIndustrial:
            return BritishIndustrialJson(params.britishIndustrial);
        case kGuidelineSpInfo:
            return SpInfoJson(params.spInfo);
        default:
            return {};
    }
}

}  // namespace quorvant::cli

/*
 * Builds synthetic one-second logs and writes them as files. For each second a level is drawn from
 * a seeded generator, fed to the running energy means, and then used to derive the record's other
 * levels, so both means already include the record they are stored in.
 */
#include "GraphSampleLogs.h"

#include <cmath>
#include <cstring>
#include <random>

#include "leq/CLeqFileWriter.h"

namespace quorvant::test {

namespace {

constexpr std::int32_t kPeriodLength = 900;
constexpr std::int32_t kRollingLength = 900;

double ConcertLevel(std::uint32_t t, std::mt19937& random)
{
    std::normal_distribution<double> noise(0.0, 2.5);
    // Both bounds are exclusive: the sets cover 601 to 1899 s and 2301 to 3399 s. Within them the
    // base swings between 94 and 102 dB.
    const bool playing = (t > 600 && t < 1900) || (t > 2300 && t < 3400);
    const double base = playing ? 98.0 + 4.0 * std::sin(t / 37.0) : 72.0;
    return base + noise(random);
}

double EnvironmentalLevel(std::uint32_t t, std::mt19937& random)
{
    std::normal_distribution<double> noise(0.0, 3.0);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // Hours count from the start of the log; the header's start time plays no part.
    const double hour = std::fmod(t / 3600.0, 24.0);
    // The sine is positive from hour 5 to hour 22 and lifts the level from 48 to 62 dB at 13.5;
    // max() holds the remaining hours at 48.
    const double traffic = 48.0 + 14.0 * std::max(0.0, std::sin((hour - 5.0) / 17.0 * M_PI));
    const double passing = chance(random) < 0.01 ? 15.0 : 0.0;
    return traffic + passing + noise(random);
}

void AddWeather(LogRecord& record, std::uint32_t t)
{
    const double hour = std::fmod(t / 3600.0, 24.0);
    record.temperature = static_cast<float>(12.0 + 6.0 * std::sin((hour - 9.0) / 24.0 * 2 * M_PI));
    // Mirrors the temperature: at hour 15 it is warmest at 18 and driest at 55.
    record.humidity = static_cast<float>(70.0 - 15.0 * std::sin((hour - 9.0) / 24.0 * 2 * M_PI));
    record.windSpeed = static_cast<float>(3.0 + 2.0 * std::sin(t / 5000.0));
    record.windDirection = static_cast<float>(std::fmod(200.0 + t / 300.0, 360.0));
}

// Running energy means: over the whole log and over the current clock period.
class LeqRunner {
public:
    void Add(double level, std::uint32_t t)
    {
        // Energies are averaged, not decibels: 60 and 70 dB give a mean of 67.4 dB, not 65.
        const double energy = std::pow(10.0, level / 10.0);
        m_sum += energy;
        ++m_count;
        // Records start at t = 1, so periods begin at 1, 901, 1801. The reset comes before the
        // addition so that the first record of a period counts in it.
        if ((t - 1) % kPeriodLength == 0) {
            m_periodSum = 0.0;
            m_periodCount = 0;
        }
        m_periodSum += energy;
        ++m_periodCount;
    }
    // Needs at least one Add() first; with no records this is 0 / 0 and gives NaN.
    double Session() const { return 10.0 * std::log10(m_sum / m_count); }
    double Period() const { return 10.0 * std::log10(m_periodSum / m_periodCount); }

private:
    double m_sum = 0.0;
    std::uint64_t m_count = 0;
    double m_periodSum = 0.0;
    std::uint64_t m_periodCount = 0;
};

LogInfoRecord SampleInfo(std::int32_t guideline)
{
    LogInfoRecord info{};
    info.tag = kLogInfoTag;
    info.guideline = guideline;
    std::strcpy(info.event, "Sample");
    std::strcpy(info.place, "Hall");
    info.logInterval = 1.0;
    info.leqWarningLevel = 100.0;
    info.lmaxWarningLevel = 115.0;
    info.peakWarningLevel = 135.0;
    if (guideline == kGuidelineBritish) {
        info.guidelineParams.british.periodLength = kPeriodLength;
        info.guidelineParams.british.rollingLength = kRollingLength;
    }
    return info;
}

}  // namespace

SampleLog MakeSampleLog(SampleShape shape, std::uint32_t seconds, std::int32_t guideline,
                        std::uint32_t startTime)
{
    SampleLog log;
    log.header.version = kCurrentLogVersion;
    log.header.startTime = startTime;
    log.header.weighting = kWeightingA;
    log.header.sensitivityStart = 0.05;
    log.header.flags = shape == SampleShape::Environmental ? kLogFlagWeather : 0;
    log.info = SampleInfo(guideline);
    log.records.reserve(seconds);
    // The fixed seed makes repeated calls with the same arguments give the same levels.
    std::mt19937 random(7);
    LeqRunner runner;
    for (std::uint32_t t = 1; t <= seconds; ++t) {
        const double level =
            shape == SampleShape::Concert ? ConcertLevel(t, random) : EnvironmentalLevel(t, random);
        runner.Add(level, t);
        LogRecord record{};
        record.time = t;
        record.level = static_cast<float>(level);
        record.minLevel = static_cast<float>(level - 2.5);
        record.maxLevel = static_cast<float>(level + 3.0);
        record.intervalLeq = record.level;
        record.sessionLeq = static_cast<float>(runner.Session());
        record.periodLeq = guideline == kGuidelineBritish ? static_cast<float>(runner.Period()) : 0;
        record.duration = 1.0f;
        record.peak = static_cast<float>(level + 14.0);
        // Even at the loudest base of 102 dB this takes more than 7 dB of noise, so overloads stay
        // rare.
        record.overload = shape == SampleShape::Concert && level > 109.0 ? 1 : 0;
        // Set for both shapes first; AddWeather then replaces all four for the environmental
        // shape, the one whose header carries the weather flag.
        record.temperature = record.humidity = record.windSpeed = record.windDirection =
            kNotRecorded;
        record.reserved = kNotRecorded;
        if (shape == SampleShape::Environmental) {
            AddWeather(record, t);
        }
        log.records.push_back(record);
    }
    return log;
}

bool WriteSampleLog(const SampleLog& log, const std::string& path)
{
    return WriteLeqFile(path, log.header, log.info, log.records);
}

}  // namespace quorvant::test

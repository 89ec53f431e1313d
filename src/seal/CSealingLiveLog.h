#pragma once

#include <memory>
#include <string>

#include "leq/CLiveLog.h"
#include "seal/CLiveLogSeal.h"

namespace quorvant::seal {

// The live log as the engine records into it, sealed as it goes once a key is given: every
// operation is the live log's own, and the seal follows the file after each start, record and
// stop. Without a key nothing is sealed.
class CSealingLiveLog : public ILiveLog {
public:
    explicit CSealingLiveLog(CLiveLog& log) : m_log(log) {}

    // Seals the logs started from now on with `key`; see CLiveLogSeal.
    void SealWith(const SealKeyPair& key, const std::string& program, CLiveLogSeal::ErrorSink tell)
    {
        m_seal = std::make_unique<CLiveLogSeal>(key, program, std::move(tell));
    }
    bool Sealing() const { return m_seal != nullptr; }

    bool StartLiveLog(const LiveLogStart& start) override;
    bool AppendLiveRecord(const LiveRecordValues& values) override;
    bool AppendLiveRecord(const LiveRecordValues& values, const LiveBandValues& bands) override;
    bool RealignRecord(std::uint32_t step) override { return m_log.RealignRecord(step); }
    bool StopLiveLog(double sensitivityAtStop) override;
    void RequestCorrectionChange(double leq, double level) override
    {
        m_log.RequestCorrectionChange(leq, level);
    }
    bool GetLiveLeqs(double& period, double& rolling) const override
    {
        return m_log.GetLiveLeqs(period, rolling);
    }
    bool IsLive() const override { return m_log.IsLive(); }
    std::int32_t CurrentGuideline() const override { return m_log.CurrentGuideline(); }
    bool CurrentOctaveLogging() const override { return m_log.CurrentOctaveLogging(); }
    void ClockStarted(std::int64_t now) override { m_log.ClockStarted(now); }
    void EquipmentKnown() override { m_log.EquipmentKnown(); }
    bool FileInStep() const override { return m_log.FileInStep(); }

private:
    void Follow()
    {
        if (m_seal) {
            m_seal->Follow(m_log);
        }
    }

    CLiveLog& m_log;
    std::unique_ptr<CLiveLogSeal> m_seal;
};

}  // namespace quorvant::seal

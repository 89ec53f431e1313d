#pragma once

#include <cstdint>
#include <string>

#include "core/CMutex.h"
#include "leq/CLeqData.h"
#include "leq/LiveLogTypes.h"

namespace quorvant {

// The level log that is being recorded: the recording operations on top of the level log, each
// under the page lock (the CMutex this class is). The engine owns it and the log graph page
// draws it, taking the same lock.
//
// Records reach the disk as they arrive (a power cut loses at most the record in flight), and a
// correction change replaces the file as a whole, never leaving a half-rewritten log.
class CLiveLog : public CLeqData, public CMutex, public ILiveLog {
public:
    // A correction change applied to the running log, for those who follow its file.
    struct AppliedCorrection {
        std::uint32_t number = 0;  // changes applied so far, 0 for none
        double oldLeqCorrection = 0.0;
        double oldLevelCorrection = 0.0;
        double newLeqCorrection = 0.0;
        double newLevelCorrection = 0.0;
        std::int64_t when = 0;  // seconds since 1970, UTC
    };

    explicit CLiveLog(ILiveLogEnvironment& environment, ILiveLogObserver* observer = nullptr);
    ~CLiveLog() override;

    // Refused while live; otherwise the level log's own, under the lock.
    bool Reset() override;
    bool Load(const std::string& path, bool& noData) override;

    bool StartLiveLog(const LiveLogStart& start) override;
    bool AppendLiveRecord(const LiveRecordValues& values) override;
    bool AppendLiveRecord(const LiveRecordValues& values, const LiveBandValues& bands) override;
    bool RealignRecord(std::uint32_t step) override;
    // Finishes the file: true when the final header reached it. The log stops either way.
    bool StopLiveLog(double sensitivityAtStop) override;
    void RequestCorrectionChange(double leqCorrection, double levelCorrection) override;
    // A requested correction change waits for the next appended record.
    bool CorrectionChangePending() const;
    AppliedCorrection LastAppliedCorrection() const;
    bool GetLiveLeqs(double& periodLeq, double& rollingLeq) const override;
    bool IsLive() const override;
    std::int32_t CurrentGuideline() const override;
    // Octave logging counts only under the British Industrial guideline, the one that defines it.
    bool CurrentOctaveLogging() const override;
    void ClockStarted(std::int64_t now) override;
    void EquipmentKnown() override;

    // False while records kept in memory are missing from the file after a failed write; the
    // next append or the stop writes the file whole again.
    bool FileInStep() const override;

private:
    struct PendingCorrection {
        bool pending = false;
        double leqCorrection = 0.0;
        double levelCorrection = 0.0;
    };

    bool CreateFile(const LiveLogStart& start);
    void ClearForStart();
    template <class Record>
    bool AppendLive(Record& record);
    template <class Record>
    void WriteRecord(const RecordList<Record>& records);
    template <class Record>
    bool RewriteFile(const RecordList<Record>& records);
    bool RewriteFile();
    void AppendRollingValue();
    bool ApplyPendingCorrection();
    template <class Record>
    void ShiftRecords(RecordList<Record>& records, double deltaLeq, double deltaLevel);
    void AppendBandPeriodValues(OctaveLogRecord& record);
    template <class Record>
    bool Realign(RecordList<Record>& records, std::uint32_t step);
    void Notify(bool repaint, bool refreshInformation);

    ILiveLogEnvironment& m_environment;
    ILiveLogObserver* m_observer;
    bool m_live = false;
    bool m_fileBehind = false;
    LiveLogStart m_start;
    PendingCorrection m_pendingCorrection;
    AppliedCorrection m_appliedCorrection;
    double m_currentPeriodLeq = 0.0;
    double m_currentRollingLeq = 0.0;
};

}  // namespace quorvant

/*
 * Feeds the acquisition engine made-up readings and checks the windows, log records, maxima and
 * weighting checks that come of them. Each test builds an EngineRig from a reading period in
 * milliseconds and an interval in seconds; building it already starts the reading. Read delivers
 * one level after the given number of milliseconds, and ReadFor repeats a level for a number of
 * seconds. The results are then read from the engine's state and from the rig's log, view, device,
 * timer and messages. Time moves only by these calls, so boundaries can be worked out exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MonitorFakes.h"
#include "monitor/CIntervalCloser.h"

namespace quorvant::test {
namespace {

TEST(AcquisitionWindows, SizedFromRateAndSpan)
{
    struct Case {
        std::uint32_t rateMs;
        double interval;
        double lmaxTime;
        std::size_t intervalReadings;
        std::size_t lmaxReadings;
    };
    // A window holds its span divided by the reading period: 10 s at 250 ms gives 40 readings and
    // 1 s gives 4. At 5000 ms a 1 s Lmax window would come to 0.2 readings and is held at 1.
    const Case cases[] = {
        {250, 10.0, 1.0, 40, 4},
        {500, 1.0, 0.1, 2, 1},  // a 0.1 s Lmax window at 500 ms never shrinks to 0
        {125, 1.0, 1.0, 8, 8},
        {5000, 10.0, 1.0, 2, 1},
    };
    for (const Case& c : cases) {
        EngineRig rig(c.rateMs, c.interval);
        rig.settings.lmaxReadingTime = c.lmaxTime;
        // Windows are sized when reading starts, and the rig was already reading before
        // lmaxReadingTime was changed, so it is started again.
        rig.engine->StartReading();
        const MeasurementState& state = rig.engine->State();
        EXPECT_EQ(state.intervalFast.Size(), c.intervalReadings) << c.rateMs;
        EXPECT_EQ(state.lmaxSlow.Size(), c.lmaxReadings) << c.rateMs;
    }
}

TEST(AcquisitionCycle, TenSecondIntervalAveragesItsFortyReadings)
{
    EngineRig rig(250, 10.0);
    // Forty readings of 250 ms reach 10 s exactly, so the last one closes the interval and belongs
    // to its record.
    for (int i = 0; i < 40; ++i) {
        rig.Read(i < 20 ? 60.0 : 70.0, 250);
    }
    ASSERT_EQ(rig.log.records.size(), 1u);
    const LiveRecordValues& record = rig.log.records[0];
    EXPECT_EQ(record.time, 10u);
    // The plain mean of twenty 60s and twenty 70s. An energy average would give about 67.4.
    EXPECT_DOUBLE_EQ(record.level, 65.0);
    EXPECT_DOUBLE_EQ(record.minLevel, 60.0);
    EXPECT_DOUBLE_EQ(record.maxLevel, 71.0);  // the device's interval maximum
    EXPECT_DOUBLE_EQ(record.peak, 80.0);
    EXPECT_DOUBLE_EQ(record.duration, 10.0);
    EXPECT_TRUE(rig.device.usedTenSecondLogger);
}

TEST(AcquisitionCycle, RecordsAreMadeOnlyOfReadingsThatArrived)
{
    // A late reading after a start: the window of forty readings holds only 31.
    EngineRig rig(250, 10.0);
    for (int i = 0; i < 30; ++i) {
        rig.Read(80.0, 250);
    }
    // The thirty readings end at 7.5 s and this one comes at 10.25 s, past the boundary, so the
    // interval closes with 31 readings. If the nine empty places counted as 0, the level would
    // come out at 62 and the minimum at 0.
    rig.Read(80.0, 2750);
    ASSERT_EQ(rig.log.records.size(), 1u);
    EXPECT_DOUBLE_EQ(rig.log.records[0].level, 80.0);
    EXPECT_DOUBLE_EQ(rig.log.records[0].minLevel, 80.0);

    // Later intervals report the window's true minimum.
    for (int i = 0; i < 38; ++i) {
        rig.Read(80.0, 250);
    }
    // The clock goes from 10.25 s to 19.75 s in the loop and to 20 s here, so this low reading is
    // the one that closes the second interval and has to be its minimum.
    rig.Read(10.0, 250);
    ASSERT_EQ(rig.log.records.size(), 2u);
    EXPECT_DOUBLE_EQ(rig.log.records[1].minLevel, 10.0);

    // A lossy device: only every eighth reading of a fresh start arrives.
    EngineRig lossy(250, 1.0);
    // Each of these closes a 1 s interval with a single reading in a window that has room for
    // four.
    lossy.Read(97.0, 1000);
    lossy.Read(97.4, 1000);
    ASSERT_EQ(lossy.log.records.size(), 2u);
    for (const auto& record : lossy.log.records) {
        EXPECT_GE(record.minLevel, 97.0);
        EXPECT_GE(record.level, 97.0);
    }
}

TEST(AcquisitionCycle, OverRangeReadingIsDroppedInMasterModeOnly)
{
    EngineRig rig(250, 1.0);
    rig.StartLog();
    rig.Read(50.0, 250);
    const std::uint64_t processed = rig.engine->ReadingsProcessed();
    const std::uint32_t elapsed = rig.engine->State().elapsedMs;

    rig.Read(256.0, 250);
    // A dropped reading leaves no trace: the count, the newest value in the window and the clock
    // all stay, so its 250 ms are not added to the log's time.
    EXPECT_EQ(rig.engine->ReadingsProcessed(), processed);
    EXPECT_DOUBLE_EQ(rig.engine->State().intervalFast.Newest(), 50.0);
    EXPECT_EQ(rig.engine->State().elapsedMs, elapsed);

    rig.engine->SetSlaveMode(true);
    rig.Read(256.0, 250);
    EXPECT_EQ(rig.engine->ReadingsProcessed(), processed + 1);
    EXPECT_DOUBLE_EQ(rig.engine->State().intervalFast.Newest(), 256.0);
}

TEST(AcquisitionCycle, OverRangeReadingOutsideALogRestartsTheClock)
{
    EngineRig rig(250, 1.0);
    rig.ReadFor(50.0, 3);
    ASSERT_GT(rig.engine->State().elapsedMs, 0u);
    rig.Read(300.0, 250);
    // Outside a log the 3 s gathered so far are given up, and the next boundary is the end of a
    // first interval again.
    EXPECT_EQ(rig.engine->State().elapsedMs, 0u);
    EXPECT_EQ(rig.engine->State().nextBoundary, 1u);
}

TEST(AcquisitionCycle, LateClosingReturnsToTheIntervalGridAndRealigns)
{
    EngineRig rig(1000, 10.0);
    rig.ReadFor(50.0, 10);
    rig.Read(50.0, 13000);  // delayed until 23 s
    // The closing at 23 s missed the boundary at 20 s. The next one is 30 s, the next multiple of
    // the interval, and not 23 + 10 = 33 s.
    EXPECT_EQ(rig.engine->State().nextBoundary, 30u);
    EXPECT_TRUE(rig.log.realigns.empty());
    rig.ReadFor(50.0, 7);
    ASSERT_EQ(rig.log.records.size(), 3u);
    EXPECT_EQ(rig.log.records[1].time, 23u);
    EXPECT_EQ(rig.log.records[2].time, 30u);
    // The record at 30 s covers only the time since the late closing, 30 - 23 = 7 s. The one
    // realign is seen only after this record, not at the late closing itself.
    EXPECT_DOUBLE_EQ(rig.log.records[2].duration, 7.0);
    EXPECT_EQ(rig.log.realigns, std::vector<std::uint32_t>{10});
}

TEST(AcquisitionCycle, SessionLeqIsTheEnergyAverageOfTheIntervals)
{
    EngineRig rig(500, 1.0);
    rig.settings.leqCorrection = 1.5;
    rig.Read(60.0, 500);
    rig.Read(60.0, 500);
    rig.Read(70.0, 500);
    rig.Read(70.0, 500);
    ASSERT_EQ(rig.log.records.size(), 2u);
    // Intervals of 60 and 70 dB have powers of 1e6 and 1e7, whose mean gives about 67.4 dB. The
    // correction of 1.5 dB comes on top in the session value, while intervalLeq below stays at 70
    // without it.
    EXPECT_NEAR(rig.log.records[1].sessionLeq - 1.5, 10 * std::log10((1e6 + 1e7) / 2), 1e-9);
    EXPECT_DOUBLE_EQ(rig.log.records[1].intervalLeq, 70.0);
}

TEST(AcquisitionCycle, SessionLeqNeverDropsBelowZero)
{
    // All-zero device values average to 0 dB; a power sum below the float range is clamped to
    // 0 dB rather than to the floor of the energy scale.
    EXPECT_DOUBLE_EQ(CIntervalCloser::FoldLeq(0.0, 2.0, 0.0, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(CIntervalCloser::FoldLeq(-400.0, 2.0, -400.0, 1.0), 0.0);
    // The power of -5 dB is easily held in a float, so this case shows that the result itself is
    // kept at 0 or above.
    EXPECT_DOUBLE_EQ(CIntervalCloser::FoldLeq(-5.0, 2.0, -5.0, 1.0), 0.0);
    // The energy scale has an upper end too: two inputs of 400 dB come out as 380 dB.
    EXPECT_NEAR(CIntervalCloser::FoldLeq(400.0, 2.0, 400.0, 1.0), 380.0, 1e-9);
}

TEST(AcquisitionCycle, MutedDeviceSkipsTicksAndResumes)
{
    EngineRig rig(250, 1.0);
    rig.device.muted = true;
    // The muted device leaves this request unanswered, and while it is pending the next poll is
    // refused and no second request is made.
    EXPECT_TRUE(rig.engine->PollDevice());
    EXPECT_FALSE(rig.engine->PollDevice());  // still waiting: the tick is skipped
    EXPECT_EQ(rig.engine->ReadingsProcessed(), 0u);

    // Answers the waiting request with an empty result. It does not count as a reading, as the
    // total is 1 only after the Read that follows.
    LevelPollResult timedOut;
    (*rig.device.pending)(timedOut);
    rig.device.pending.reset();
    rig.device.muted = false;
    rig.Read(55.0, 4000);
    EXPECT_EQ(rig.engine->ReadingsProcessed(), 1u);
    // Four silent seconds make no record: the first reading begins an interval.
    EXPECT_TRUE(rig.log.records.empty());
    rig.Read(55.0, 1000);
    ASSERT_EQ(rig.log.records.size(), 1u);
    // The record ends at 5 s on the clock but lasts 1 s, counted from the reading at 4 s.
    EXPECT_EQ(rig.log.records[0].time, 5u);
    EXPECT_DOUBLE_EQ(rig.log.records[0].duration, 1.0);
}

// The device gone for 74 s: the interval it went silent in is closed at its own end from what
// it had, nothing covers the silence, and the session Leq stays an average over measured time
// however loud the first reading after it is.
TEST(AcquisitionCycle, AnOutageIsAGapInTheLogNotALongRecord)
{
    for (const double interval : {1.0, 10.0}) {
        EngineRig rig(250, interval);
        rig.StartLog();
        rig.ReadFor(98.0, 20);
        rig.Read(60.0, 250, 98.0);  // one reading of the next interval, then silence
        // The 20 s before hold 20 records of 1 s or 2 of 10 s, so this index is the record the
        // silence falls into. It is expected to end at 21 s or 30 s.
        const std::size_t beforeGap = rig.log.records.size();
        // Arrives at 20.25 + 74 = 94.25 s, which is why the first record after the gap cannot end
        // before 95 s.
        rig.Read(120.0, 74000, 98.0);
        rig.ReadFor(98.0, 30);

        const auto& records = rig.log.records;
        ASSERT_GT(records.size(), beforeGap + 1) << interval;
        const LiveRecordValues& cut = records[beforeGap];
        EXPECT_EQ(cut.time, 20u + static_cast<std::uint32_t>(interval)) << interval;
        EXPECT_DOUBLE_EQ(cut.minLevel, 60.0) << interval;
        EXPECT_DOUBLE_EQ(cut.duration, interval) << interval;
        double measured = 0.0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_LE(records[i].duration, interval) << interval << " record " << i;
            // Nothing was fed below 60 dB, so a lower minimum would mean that the silence had been
            // filled with zeros.
            EXPECT_GE(records[i].minLevel, 60.0) << interval << " record " << i;
            if (i > 0) {
                EXPECT_GT(records[i].time, records[i - 1].time);
            }
            measured += records[i].duration;
        }
        // The first record after the gap starts with the first reading after it.
        const LiveRecordValues& resumed = records[beforeGap + 1];
        EXPECT_GE(resumed.time, 95u) << interval;
        EXPECT_DOUBLE_EQ(resumed.maxLevel, 99.0) << interval;
        EXPECT_GE(resumed.minLevel, 98.0) << interval;
        // The durations have to add up to the length of the log less the silence. One interval of
        // slack is allowed because the cut record runs to its own end and the next one starts off
        // the grid.
        EXPECT_NEAR(measured, records.back().time - 74.0, interval) << interval;
        EXPECT_NEAR(records.back().sessionLeq, 98.0, 1e-9) << interval;
        EXPECT_NEAR(rig.engine->State().sessionLeq, 98.0, 1e-9) << interval;
    }
}

TEST(AcquisitionCycle, CorrectionChangeShiftsIntervalWindowsAndMaximaOnly)
{
    EngineRig rig(250, 10.0);
    rig.ReadFor(60.0, 2);
    const double sessionBefore = rig.engine->State().sessionLeq;
    // Going from a correction of 0 to 2 dB lifts the values already in the interval windows and
    // the running maximum: 60 to 62, the peak 70 to 72, the maximum 61 to 63. The Lmax window and
    // the session Leq keep their old values, and the new correction is stored in the settings.
    rig.engine->ApplyCorrectionChange(0.0, 2.0);
    const MeasurementState& state = rig.engine->State();
    EXPECT_DOUBLE_EQ(state.intervalFast.Newest(), 62.0);
    EXPECT_DOUBLE_EQ(state.intervalPeak.Newest(), 72.0);
    EXPECT_DOUBLE_EQ(state.lmaxFast.Newest(), 60.0);
    EXPECT_DOUBLE_EQ(state.fastMaxRun, 63.0);
    EXPECT_DOUBLE_EQ(state.sessionLeq, sessionBefore);
    EXPECT_DOUBLE_EQ(rig.settings.levelCorrection, 2.0);
}

TEST(AcquisitionCycle, ExceedancesCountRisingEdgesOnly)
{
    EngineRig rig(250, 10.0);
    rig.settings.lmaxWarningLevel = 90.0;
    rig.engine->StartReading();
    // With the limit at 90, the step from 80 to 95 counts once and 96 and 97 stay above it. The
    // drop to 85 ends that exceedance, so 99 counts as the second.
    for (const double level : {80.0, 95.0, 96.0, 97.0, 85.0, 99.0}) {
        rig.Read(level, 250);
    }
    EXPECT_EQ(rig.engine->State().exceedance.total, 2u);
    EXPECT_EQ(rig.view.lastSpl.exceedanceTotal, 2u);
    EXPECT_EQ(rig.view.lastSpl.exceedancesInHistory, 2u);
}

TEST(AcquisitionCycle, HiddenCorrectionLeavesTheLogCorrected)
{
    EngineRig rig(500, 1.0);
    rig.settings.levelCorrection = 3.0;
    rig.settings.hideCorrection = 1;
    rig.Read(60.0, 500);
    rig.Read(60.0, 500);
    EXPECT_DOUBLE_EQ(rig.view.lastSpl.level, 60.0);
    EXPECT_DOUBLE_EQ(rig.view.lastSpl.lmax, 60.0);
    ASSERT_EQ(rig.log.records.size(), 1u);
    // The 3 dB are in the record, 60 + 3 = 63, although the view was given the bare 60.
    EXPECT_DOUBLE_EQ(rig.log.records[0].level, 63.0);
}

TEST(WeightingSupervision, FailedReadIsRetriedOnTheNextReading)
{
    EngineRig rig(1000, 1.0);
    rig.logInfo.guideline = kGuidelineBritish;
    rig.StartLog();
    ASSERT_TRUE(rig.engine->Logging());
    // Stops one reading short of the check at 60 s, so the count taken next leaves out every read
    // made before it.
    rig.ReadFor(60.0, 59);
    const int readsBefore = rig.device.weightingReads;
    // The answers are used in order: -1 is a failed read and 1 is A. Two reads over the next three
    // readings mean that a failure is retried at once and a success is not repeated.
    rig.device.weightingAnswers = {-1, 1};
    rig.Read(60.0, 1000);  // 60 s: checked, fails
    rig.Read(60.0, 1000);  // checked again at once
    rig.Read(60.0, 1000);  // A: next check in a minute
    EXPECT_EQ(rig.device.weightingReads - readsBefore, 2);
    EXPECT_TRUE(rig.engine->Logging());
}

TEST(WeightingSupervision, RemoteChangeEndsTheLogAtOnce)
{
    EngineRig rig(1000, 1.0);
    rig.logInfo.guideline = kGuidelineSpInfo;
    rig.StartLog();
    rig.ReadFor(60.0, 59);
    const std::size_t recordsBefore = rig.log.records.size();
    rig.device.weightingAnswers = {3};
    rig.Read(60.0, 1000);
    EXPECT_FALSE(rig.engine->Logging());
    EXPECT_EQ(rig.log.stops, 1);
    // The device's number 3 becomes 6 in the engine, so the two numberings must not be mixed when
    // comparing weightings.
    EXPECT_EQ(rig.engine->Weighting(), 6);
    EXPECT_EQ(rig.log.records.size(), recordsBefore);  // the reading itself is not processed
    ASSERT_FALSE(rig.messages.errors.empty());
    EXPECT_EQ(rig.messages.errors.back(),
              "The weighting choice has been remotely changed from A to Z!\n\nThe chosen "
              "guideline require A weigthing, the logging will now terminate.");
}

TEST(WeightingSupervision, GenericLogIsNotWatched)
{
    EngineRig rig(1000, 1.0);
    rig.StartLog();
    const int readsBefore = rig.device.weightingReads;
    rig.device.weighting = 2;
    // 130 s would take in two of the checks made each minute, so an unchanged read count shows
    // that there are none. The device's differing weighting therefore goes unnoticed and the log
    // runs on.
    rig.ReadFor(60.0, 130);
    EXPECT_EQ(rig.device.weightingReads, readsBefore);
    EXPECT_TRUE(rig.engine->Logging());
}

TEST(WeightingAlignment, MasterWritesAndSlaveAdopts)
{
    EngineRig rig(250, 1.0);
    rig.engine->SetWeighting(2);
    rig.device.weighting = 1;
    // ResetLeq is what brings the two sides into line. As master the engine keeps its own choice
    // and writes 2 to the device; as slave, further down, it takes over what the device reports
    // and passes it to the view.
    rig.engine->ResetLeq();
    EXPECT_EQ(rig.device.writtenWeightings, std::vector<int>{2});

    rig.engine->SetSlaveMode(true);
    rig.device.weighting = 3;
    rig.engine->ResetLeq();
    EXPECT_EQ(rig.engine->Weighting(), 6);
    EXPECT_EQ(rig.view.shownWeighting, 6);
}

TEST(PeakHolds, ResetKeepsTheSessionWhileLogging)
{
    EngineRig rig(500, 1.0);
    rig.StartLog();
    rig.ReadFor(70.0, 3);
    const double session = rig.engine->State().sessionLeq;
    rig.engine->ResetPeakHolds(false, false);
    EXPECT_DOUBLE_EQ(rig.engine->State().peakMax, 0.0);
    EXPECT_DOUBLE_EQ(rig.engine->State().fastMaxRun, 0.0);
    EXPECT_DOUBLE_EQ(rig.engine->State().sessionLeq, session);
    // No restart is queued during a log. Outside one the same call closes the device and asks for
    // a new start, as ResetOutsideALogRestartsReading shows.
    EXPECT_EQ(rig.engine->PendingRequests(), 0u);
}

TEST(PeakHolds, NewPeakCountPeriodTakesEffectAtOnce)
{
    EngineRig rig(250, 10.0);
    rig.settings.lmaxWarningLevel = 90.0;
    rig.settings.warningHistoryLength = 60;
    rig.engine->StartReading();
    rig.Read(95.0, 250);
    // The SPL window's dialog stores a 2 s period and clears the history with the held peaks.
    rig.settings.warningHistoryLength = 2;
    // Clears the earlier 95 dB exceedance from both the history and the total, which is why each
    // of them is 1 after the new one at 96 dB.
    rig.engine->ResetPeakHolds(true, true);
    rig.Read(80.0, 250);
    rig.Read(96.0, 250);
    EXPECT_EQ(rig.view.lastSpl.exceedancesInHistory, 1u);
    // Eight readings of 250 ms make 2 s, just enough for the exceedance at 96 dB to leave the
    // shortened history. The total does not depend on the period and keeps it.
    for (int reading = 0; reading < 8; ++reading) {
        rig.Read(80.0, 250);
    }
    EXPECT_EQ(rig.view.lastSpl.exceedancesInHistory, 0u);  // counted over 2 s, not 60 s
    EXPECT_EQ(rig.view.lastSpl.exceedanceTotal, 1u);
}

TEST(StartReading, OpensTheSplWindowOnlyTheFirstTimeWhenAsked)
{
    EngineRig rig(250, 1.0);
    rig.engine->StopReading();
    rig.settings.nameAndStartupFlags |= kFlagOpenSplWindowAtStartup;
    // Two full rounds of stop and start, of which only the first may open the window.
    for (int start = 0; start < 2; ++start) {
        rig.engine->StopReading();
        // Post only queues the request; the start happens in ProcessPendingRequests.
        rig.engine->Post(Notification::Of(NotificationId::StartReadingRequest));
        rig.engine->ProcessPendingRequests();
    }
    EXPECT_EQ(rig.view.splShownAtStartup, 1);

    EngineRig notAsked(250, 1.0);
    notAsked.engine->StopReading();
    notAsked.engine->Post(Notification::Of(NotificationId::StartReadingRequest));
    notAsked.engine->ProcessPendingRequests();
    EXPECT_EQ(notAsked.view.splShownAtStartup, 0);
}

TEST(PeakHolds, ResetOutsideALogRestartsReading)
{
    EngineRig rig(500, 1.0);
    rig.ReadFor(70.0, 3);
    const int opens = rig.device.opens;
    rig.engine->ResetPeakHolds(false, false);
    // The device is closed at once, but opening it again waits for the queued request, so the
    // count of opens rises only after ProcessPendingRequests.
    EXPECT_FALSE(rig.device.IsOpen());
    rig.engine->ProcessPendingRequests();
    EXPECT_EQ(rig.device.opens, opens + 1);
    // Three seconds of 1 s intervals had been closed before, so 0 shows that the state was begun
    // afresh and not carried over.
    EXPECT_EQ(rig.engine->State().intervalCount, 0u);
}

TEST(StartReading, FillsTheDeviceRecordAndStartsTheTimer)
{
    EngineRig rig(250, 1.0);
    // No StartReading call is needed here, since building the rig has made it. The timer period
    // has to equal the reading period.
    EXPECT_TRUE(rig.timer.running);
    EXPECT_EQ(rig.timer.period, 250);
    EXPECT_STREQ(rig.settings.deviceDescription[0], "Norvex m4189 s2211");
    EXPECT_DOUBLE_EQ(rig.settings.micSensitivity[0], 0.05);
    EXPECT_DOUBLE_EQ(rig.settings.fieldCalibration[0], 0.3);
    EXPECT_EQ(rig.engine->GetDeviceFacts(false).micCalibrationDate, 1234567890u);
}

TEST(StartReading, FailuresLeaveNoReading)
{
    EngineRig noDevice;
    // Stopped first because the rig starts out reading; the failed start then has to be judged by
    // itself.
    noDevice.engine->StopReading();
    noDevice.settings.deviceAddress[0] = 12;
    EXPECT_FALSE(noDevice.engine->StartReading());

    EngineRig noTimer;
    noTimer.engine->StopReading();
    noTimer.timer.works = false;
    EXPECT_FALSE(noTimer.engine->StartReading());
    // A start that fails at the timer must not leave the device open, and the user is told about
    // it through the error message.
    EXPECT_FALSE(noTimer.device.IsOpen());
    EXPECT_EQ(noTimer.messages.errors.back(),
              "Failed to start reading values from the Norvex device!\n\nPlease, restart the "
              "program.");
}

}  // namespace
}  // namespace quorvant::test

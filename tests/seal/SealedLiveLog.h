#pragma once

#include <string>

#include "LiveLogTestSupport.h"
#include "leq/CLiveLog.h"
#include "seal/CLiveLogSeal.h"
#include "seal/SealKey.h"

namespace quorvant::test {

// A live log recorded and sealed as the programs do it, with one correction change (Leq
// correction 0 to 1.5 dB, level correction 0 to -0.5 dB) applied with record 6 of 10. With
// `sealerTold` false the seal follows the file without hearing of the change.
struct SealedLiveLog {
    static constexpr std::int64_t kChangeTime = 1700050980;  // 2023-11-15 12:23 UTC

    explicit SealedLiveLog(const std::string& path, bool sealerTold = true)
    {
        std::string error;
        seal::LoadOrCreateSealKey(path + ".key", key, error);
        FakeLiveEnvironment environment;
        CLiveLog log(environment);
        seal::CLiveLogSeal seal(key, "quorvant-test 1.0",
                                [this](const std::string& text) { errors += text + "\n"; });
        LiveLogStart start;
        start.path = path;
        start.periodSeconds = 900;
        log.StartLiveLog(start);
        seal::CLogSealer untold(key);
        const auto follow = [&] {
            if (sealerTold) {
                seal.Follow(log);
            } else if (untold.Active() || untold.Begin(path, error)) {
                untold.Follow(error);
            }
        };
        follow();
        for (std::uint32_t t = 1; t <= 10; ++t) {
            if (t == 6) {
                environment.now = kChangeTime;
                log.RequestCorrectionChange(1.5, -0.5);
            }
            log.AppendLiveRecord(IntervalAt(t));
            follow();
        }
        log.StopLiveLog(0.0);
        if (sealerTold) {
            seal.Finish();
        } else {
            untold.Finish(error);
        }
    }

    seal::SealKeyPair key;
    std::string errors;
};

}  // namespace quorvant::test

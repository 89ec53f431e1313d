#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvant {

enum class SimScenario { Quiet, Street, Concert, Steps };

// Everything the simulated device can be told at start.
struct KestrelSimOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 1161;
    std::string community = "private";
    SimScenario scenario = SimScenario::Street;
    std::uint32_t seed = 1;
    bool octave = false;
    bool weather = false;
    std::string firmware = "2.05.3";
    long serial = 10234;
    std::string objectId = "1.3.6.1.4.1.41873.1";
    double overloadEverySeconds = 0.0;  // 0: never forced
    double dropFraction = 0.0;          // share of requests left unanswered
    int delayMs = 0;                    // the link's delay: answers leave this much later
    bool singleBinding = false;         // a GET of more than one object is refused (tooBig)
    double muteAfterSeconds = -1.0;     // < 0: never mute
    double muteForSeconds = -1.0;       // < 0: for ever once muted
    bool malformed = false;       // short records and wrongly typed levels, for clients' tests
    bool refuseSets = false;      // every SET refused, as with a read-only community
    bool loseSetAnswers = false;  // every SET carried out, its answer never sent
    // A steady calibrator tone at the microphone instead of the scenario (level < 0: none).
    double calibratorLevel = -1.0;
    double calibratorHz = 1000.0;
    double micErrorDb = 0.0;     // the microphone's deviation from its nominal sensitivity
    double fieldOffsetDb = 0.0;  // the field calibration stored at start, within +-12.5 dB
};

// Parses the command line (without the program name). On failure `error` says why.
bool ParseKestrelSimOptions(const std::vector<std::string>& args, KestrelSimOptions& options,
                            std::string& error);

const char* KestrelSimUsage();

}  // namespace quorvant

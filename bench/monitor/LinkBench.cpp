// Records per interval and round trips per reading of the headless monitor over a slow and over
// lossy links: kestrel-sim answering 900 ms late, and dropping 30 % and 50 % of the requests, at
// 250 ms readings and 1-s intervals for a minute each (`monitor_link_bench SECONDS` for other
// lengths). The three runs share the same minute. A record per interval is the limit; every
// record must be made of readings that arrived, and no record may be longer than its interval.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "LinkRun.h"

namespace {

struct LinkCase {
    const char* name;
    std::vector<std::string> deviceArgs;
    double target;  // records per interval at least
};

}  // namespace

int main(int argc, char** argv)
{
    const long seconds = argc > 1 ? std::max(20L, std::atol(argv[1])) : 60L;
    const std::vector<LinkCase> cases = {{"delay 900 ms", {"--delay", "900"}, 0.95},
                                         {"drop 0.3", {"--drop", "0.3"}, 0.9},
                                         {"drop 0.5", {"--drop", "0.5"}, 0.7}};
    std::vector<std::unique_ptr<quorvant::bench::LinkRun>> runs;
    for (const LinkCase& c : cases) {
        runs.push_back(std::make_unique<quorvant::bench::LinkRun>(c.deviceArgs, seconds));
        if (!runs.back()->Start()) {
            std::printf("the simulator or the monitor did not start (%s)\n", c.name);
            return 1;
        }
    }
    bool met = true;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const quorvant::bench::LinkOutcome o = runs[i]->Finish();
        const double perInterval = static_cast<double>(o.records) / static_cast<double>(seconds);
        const bool caseMet = o.exitedOk && o.loaded && perInterval >= cases[i].target &&
                             o.zeroLevels == 0 && o.backwards == 0 && o.longestRecord <= 1.0 &&
                             o.roundTripsPerReading == 1.0;
        met = met && caseMet;
        std::printf("ratio %-40s %8.3f (target >= %.2f) %zu records in %ld s\n",
                    (std::string("records per interval, ") + cases[i].name).c_str(), perInterval,
                    cases[i].target, o.records, seconds);
        std::printf("ratio %-40s %8.3f (target 1)\n",
                    (std::string("round trips per reading, ") + cases[i].name).c_str(),
                    o.roundTripsPerReading);
        std::printf("value %-40s %8d (target 0); longest record %.0f s (target <= 1), exit %s\n",
                    (std::string("records with a zero level, ") + cases[i].name).c_str(),
                    o.zeroLevels, o.longestRecord, o.exitedOk ? "0" : "failed");
    }
    std::printf("%s\n", met ? "MET" : "MISSED");
    return met ? 0 : 1;
}

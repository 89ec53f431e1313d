// libFuzzer entry for the .leq loader: every input is written to a file and loaded, then the
// statistics run over whatever was accepted.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "leq/CLeqData.h"

namespace {

std::string InputPath()
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/leq-fuzz-" + std::to_string(getpid()) +
           ".leq";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = InputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    static quorvant::CLeqData log;
    bool noData = false;
    if (log.Load(path, noData) && log.RecordCount() > 0) {
        const std::size_t last = log.RecordCount() - 1;
        double leq = 0.0;
        log.SpanLeq(leq, log.RecordTime(0), log.RecordTime(last), 0.0);
        log.RollingLeq(last, 60);
        std::string text;
        log.FormatDuration(text, 0);
    }
    return 0;
}

// Writes the week logs the process bench times into a directory that is kept, so the tool's
// output on them can be compared before and after a change to the loader.
//
// usage: write_week_log DIR

#include <cstdio>
#include <filesystem>
#include <string>

#include "leq/LogInfoRecord.h"
#include "support/WeekLogFile.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    using namespace quorvant;
    if (error || !bench::WriteWeekLog((dir / "week.leq").string(), kGuidelineGeneric, true) ||
        !bench::WriteWeekLog((dir / "british.leq").string(), kGuidelineBritish, true)) {
        std::fprintf(stderr, "cannot write the week logs in %s\n", dir.c_str());
        return 1;
    }
    return 0;
}

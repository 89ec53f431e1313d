// graph_sample_logs FOLDER: writes concert.leq (one hour, British) and environment.leq (a day,
// Generic, with weather) into FOLDER.
#include <iostream>
#include <string>

#include "GraphSampleLogs.h"

int main(int argc, char** argv)
{
    using namespace quorvant;
    using namespace quorvant::test;
    if (argc != 2) {
        std::cerr << "usage: graph_sample_logs FOLDER\n";
        return 1;
    }
    const std::string folder = argv[1];
    const bool written =
        WriteSampleLog(MakeSampleLog(SampleShape::Concert, 3600, kGuidelineBritish, 1715713200),
                       folder + "/concert.leq") &&
        WriteSampleLog(
            MakeSampleLog(SampleShape::Environmental, 86400, kGuidelineGeneric, 1715637600),
            folder + "/environment.leq");
    if (!written) {
        std::cerr << "cannot write the sample logs\n";
        return 1;
    }
    return 0;
}

#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "leq/CLeqData.h"
#include "leq/CLeqFileWriter.h"
#include "report/CReportWriters.h"
#include "report/ExportRequest.h"
#include "report/ReportPage.h"

namespace quorvant::test {

// A loaded log on a report page with its writers, as the log graph page holds them.
class ReportFixture : public ::testing::Test {
protected:
    template <class AnyRecord>
    void Load(const LogHeader& header, const LogInfoRecord& info,
              const std::vector<AnyRecord>& records, const std::string& name = "night.leq")
    {
        ASSERT_TRUE(WriteAndLoad(log, folder.Path(name), header, info, records));
        page.zoom = WholeLogView(log);
    }

    std::string Export(const ExportRequest& request = {})
    {
        std::ostringstream out;
        EXPECT_TRUE(writers.ForExport().ExportText(out, request.zoomOnly, request.reportInterval,
                                                   request.tabSeparated));
        return out.str();
    }

    std::vector<std::string> Lines(const ExportRequest& request = {})
    {
        return ExportLines(Export(request));
    }

    // The table rows: the lines after the column header up to the end marker.
    std::vector<std::string> Rows(const ExportRequest& request = {})
    {
        const std::vector<std::string> lines = Lines(request);
        std::vector<std::string> rows;
        bool inTable = false;
        for (const std::string& line : lines) {
            if (line == ";END" || line == ";SLUT") {
                break;
            }
            if (inTable) {
                rows.push_back(line);
            }
            const bool header = (line.rfind("Time", 0) == 0 || line.rfind("Tidpunkt", 0) == 0) &&
                                line.find("OVLD") != std::string::npos;
            inTable = inTable || header;
        }
        return rows;
    }

    TemporaryFolder folder;
    CLeqData log;
    ReportPage page{log};
    CReportWriters writers{page};
};

// The cells of a tab-separated row (the empty text after a final tab is not a cell).
std::vector<std::string> TabCells(const std::string& row);

}  // namespace quorvant::test

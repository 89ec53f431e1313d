#pragma once

#include <string>
#include <vector>

#include "report/ZoomState.h"

namespace quorvant {

class CLeqData;
struct LogInfoRecord;

// The main view's choices that change what a report shows.
struct ReportOptions {
    bool fahrenheit = false;      // temperatures in degrees Fahrenheit
    bool includeWeather = false;  // "Include Weather Data": weather columns in text exports
    std::string printoutComment;  // UTF-8; may hold several lines
    // The compliance box of a printed page, when a limit profile was chosen: its heading and a
    // line a rule (UTF-8). Nothing is drawn without a heading.
    std::string complianceHeading;
    std::vector<std::string> complianceLines;
    // The seal and coverage block of a printed page, one line each (UTF-8): the seal's verdict,
    // the coverage and its gaps. Lines the page has no room for go on a further page; nothing
    // is drawn without lines.
    std::vector<std::string> evidenceLines;
};

// Everything a report writer reads from the log page it reports on. The page owns this and keeps
// it current; the writers only hold a reference to it.
struct ReportPage {
    explicit ReportPage(CLeqData& pageLog) : log(pageLog) {}

    CLeqData& log;  // not const: span statistics write the span series the graph draws
    bool live = false;
    ZoomState zoom;
    ReportOptions options;
};

// A finished log reports what was stored with it; a live or empty page reports the information
// being edited for the next log.
bool ReportsLogInfo(const ReportPage& page);
const LogInfoRecord& ReportSource(const ReportPage& page);

}  // namespace quorvant

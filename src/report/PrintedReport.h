#pragma once

#include "report/PixelRect.h"
#include "report/ReportFont.h"

class QPainter;

namespace quorvant {

struct ReportPage;

// How a printed report is laid out: `compactStatement` leaves out the address lines (the page is
// wider than high); `scale` sizes the fonts for the device.
struct PrintReportLayout {
    bool compactStatement = false;
    FontScale scale;
};

// `PrintReport`: the report boxes of the page's log under the graph of a printed page, for the
// log's guideline (the Swedish report for SP-INFO logs, the Generic one for every other, whose
// statement names British and British Industrial logs). Draws into `area` and returns the y just
// below what it drew (`area.top` when it drew nothing). Reports the zoomed range whenever the
// page is zoomed. The page's log must hold a record; an empty log draws nothing.
int PrintReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                const PrintReportLayout& layout);

// The two printed reports; `PrintReport` picks one.
int PrintGenericReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                       const PrintReportLayout& layout);
// Draws nothing when the log's evaluation in blocks fails.
int PrintSpInfoReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                      const PrintReportLayout& layout);

}  // namespace quorvant

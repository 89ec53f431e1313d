#pragma once

#include <cstddef>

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

// The rows of a printed report's table that go over more than one page (the seated audience's
// blocks): how many there are and how many the pages so far have drawn.
struct ReportTableRows {
    std::size_t total = 0;
    std::size_t drawn = 0;

    bool Complete() const { return drawn >= total; }
};

// `PrintReport`: the report boxes of the page's log under the graph of a printed page, for the
// log's guideline (the Swedish report for SP-INFO logs, the Generic one for every other, whose
// statement names British and British Industrial logs). Draws into `area` and returns the y just
// below what it drew (`area.top` when it drew nothing). Reports the zoomed range whenever the
// page is zoomed. The page's log must hold a record; an empty log draws nothing. `rows`, when
// given, tells what of a long table the area held; the rest goes on further pages.
int PrintReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                const PrintReportLayout& layout, ReportTableRows* rows = nullptr);
// A further page's part of the table: its heading and the rows after `rows.drawn` that fit in
// `area`, which then count as drawn. Returns the y below them.
int PrintReportContinuation(QPainter& painter, const PixelRect& area, ReportPage& page,
                            const PrintReportLayout& layout, ReportTableRows& rows);

// The two printed reports; `PrintReport` picks one.
int PrintGenericReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                       const PrintReportLayout& layout);
// Draws nothing when the log's evaluation in blocks fails.
int PrintSpInfoReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                      const PrintReportLayout& layout, ReportTableRows* rows);
int PrintSpInfoContinuation(QPainter& painter, const PixelRect& area, ReportPage& page,
                            const PrintReportLayout& layout, ReportTableRows& rows);

}  // namespace quorvant

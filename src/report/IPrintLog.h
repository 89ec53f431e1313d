#pragma once

#include <cstdint>
#include <ostream>

namespace quorvant {

// A report writer of one guideline. The log page owns one writer per guideline and picks the
// one the reported log was made under.
class IPrintLog {
public:
    virtual ~IPrintLog() = default;

    // Writes the whole text export to `out`: only the zoomed range when `zoomOnly` and the page
    // is zoomed, one table row per `reportInterval` seconds (0: per record), tab-separated
    // columns or fixed widths. False when the report cannot be made; write errors show on the
    // stream. The page's log must hold at least one record.
    virtual bool ExportText(std::ostream& out, bool zoomOnly, std::uint32_t reportInterval,
                            bool tabSeparated) = 0;
};

}  // namespace quorvant

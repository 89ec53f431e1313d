/*
 * Splits a table row of an export at its tabs for the tests; an empty cell between two tabs is
 * kept and an empty row gives no cells.
 */
#include "ReportFixture.h"

namespace quorvant::test {

std::vector<std::string> TabCells(const std::string& row)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (start < row.size()) {
        const std::size_t tab = row.find('\t', start);
        if (tab == std::string::npos) {
            cells.push_back(row.substr(start));
            break;
        }
        cells.push_back(row.substr(start, tab - start));
        start = tab + 1;
    }
    return cells;
}

}  // namespace quorvant::test

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "leq/CLeqData.h"

namespace quorvant {

// The columns a listing of records shows for a log: the broadband fields, then the band arrays
// of an octave log, the rolling series of British logs and the band period series of British
// Industrial octave logs. Every listing (the CLI's dump, the remote view's JSON) names and prints
// a record through here, so their values can be compared one to one.
class RecordColumns {
public:
    explicit RecordColumns(const CLeqData& log);

    const std::vector<std::string>& Names() const { return names_; }
    // The value texts of record i, one per name; an empty text where the log lacks the series.
    void Values(std::size_t i, std::vector<std::string>& values) const;

private:
    const CLeqData& log_;
    bool bands_ = false;
    bool rolling_ = false;
    bool bandPeriods_ = false;
    std::vector<std::string> names_;
};

// A value of a 32-bit float field, the way every listing of records prints it.
std::string FloatText(double value);
// The same value in the fewest digits that read back to the stored float, with at least one
// decimal: "102.3" where FloatText gives "102.300003". For texts people read.
std::string ShortFloatText(double value);

}  // namespace quorvant

#pragma once

#include <string>
#include <vector>

namespace quorvant {
class CLeqData;
}

namespace quorvant::seal {

// What a printed report states about a log's evidence: the seal's verdict ("Sealed: intact, key
// …", "Altered at record N", "Not sealed"), each correction change the seal names, the coverage
// line and one line a gap. `path` is the log's file, whose seal lies beside it.
std::vector<std::string> LogEvidenceLines(const std::string& path, const CLeqData& log);

}  // namespace quorvant::seal

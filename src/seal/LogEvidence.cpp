/*
 * Gathers the evidence lines from two independent sources, the seal file first and then the
 * coverage computed from the loaded log. When the seal cannot be checked, one line with the error
 * takes the place of the verdict and corrections, and the coverage lines still follow.
 */
#include "seal/LogEvidence.h"

#include "leq/CoverageText.h"
#include "leq/LogCoverage.h"
#include "seal/SealVerifier.h"

namespace quorvant::seal {

std::vector<std::string> LogEvidenceLines(const std::string& path, const CLeqData& log)
{
    std::vector<std::string> lines;
    SealCheck check;
    std::string error;
    if (VerifySeal(path, std::nullopt, check, error)) {
        lines.push_back(VerdictLine(check));
        for (const CorrectionBody& change : check.corrections) {
            lines.push_back(CorrectionNote(change));
        }
    } else {
        lines.push_back("Seal not checked: " + error);
    }
    const LogCoverage coverage = CoverageOf(log);
    lines.push_back(CoverageLine(coverage));
    for (const CoverageGap& gap : coverage.gaps) {
        lines.push_back(CoverageGapLine(log, gap));
    }
    return lines;
}

}  // namespace quorvant::seal

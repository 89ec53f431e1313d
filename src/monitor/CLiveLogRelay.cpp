/*
 * Passes the live log's reports to the page that draws it and corrections to the engine as well; a
 * null page or engine is skipped, and the engine takes new corrections before the page is told.
 */
#include "monitor/CLiveLogRelay.h"

#include "monitor/CMonitorEngine.h"

namespace quorvant {

void CLiveLogRelay::Repaint()
{
    if (page_ != nullptr) {
        page_->Repaint();
    }
}

void CLiveLogRelay::RefreshLogInformation()
{
    if (page_ != nullptr) {
        page_->RefreshLogInformation();
    }
}

void CLiveLogRelay::CorrectionsApplied(double leqCorrection, double levelCorrection)
{
    if (engine_ != nullptr) {
        engine_->ApplyCorrectionChange(leqCorrection, levelCorrection);
    }
    if (page_ != nullptr) {
        page_->CorrectionsApplied(leqCorrection, levelCorrection);
    }
}

void CLiveLogRelay::LiveLogStarted()
{
    if (page_ != nullptr) {
        page_->LiveLogStarted();
    }
}

}  // namespace quorvant

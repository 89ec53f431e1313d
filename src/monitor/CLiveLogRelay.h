#pragma once

#include "leq/LiveLogTypes.h"

namespace quorvant {

class CMonitorEngine;

// The live log's observer on the engine's side. What the log reports goes on to the page that
// draws it; a correction change the log applied to its records also goes to the engine, within
// the same reading, so that every record after it, the meter, the SPL window and the
// remaining-Leq budget carry the new corrections as the rewritten records do.
class CLiveLogRelay : public ILiveLogObserver {
public:
    // `page` may be null (no window draws the log).
    explicit CLiveLogRelay(ILiveLogObserver* page = nullptr) : page_(page) {}

    // The engine is made after the live log that reports here, so it is attached afterwards;
    // null detaches it before it goes.
    void AttachEngine(CMonitorEngine* engine) { engine_ = engine; }

    void Repaint() override;
    void RefreshLogInformation() override;
    void CorrectionsApplied(double leqCorrection, double levelCorrection) override;
    void LiveLogStarted() override;

private:
    ILiveLogObserver* page_;
    CMonitorEngine* engine_ = nullptr;
};

}  // namespace quorvant

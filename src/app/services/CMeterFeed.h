#pragma once

#include <QPointer>

#include <string>

#include "display/CVUDlg.h"
#include "monitor/ISplWindow.h"
#include "monitor/IVUDlg.h"

namespace quorvant {

// Hands the acquisition cycle's meter values to the level meter widget.
class CMeterFeed : public IVUDlg {
public:
    explicit CMeterFeed(CVUDlg& meter) : m_meter(&meter) {}

    void SetLevels(double maxHold, double lmax, double level, double leq, bool fast,
                   int weighting) override;
    void SetBars(const MeterBars& bars) override;
    void RequestRedraw() override;

private:
    QPointer<CVUDlg> m_meter;  // a closing window may take the meter first
};

}  // namespace quorvant

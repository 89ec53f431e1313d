#include "app/guidelines/GuidelineSetup.h"

#include "app/guidelines/CBritishGuide.h"
#include "app/guidelines/CBritishIndustrial.h"
#include "app/guidelines/CSPINFO2007Dlg.h"

namespace quorvant {

namespace {

// The dialog is modal but reading goes on meanwhile and may change other fields of both records:
// only what the dialog sets is written back.
template <class Dialog>
bool RunAndStore(SettingsRecord& settings, LogInfoRecord& info, QWidget* parent)
{
    Dialog dialog(settings, info, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    dialog.Store(settings, info);
    return true;
}

}  // namespace

bool RunGuidelineSetup(std::int32_t guideline, SettingsRecord& settings, LogInfoRecord& info,
                       QWidget* parent)
{
    switch (guideline) {
        case kGuidelineBritish:
            return RunAndStore<CBritishGuide>(settings, info, parent);
        case kGuidelineBritishIndustrial:
            return RunAndStore<CBritishIndustrial>(settings, info, parent);
        case kGuidelineSpInfo:
            return RunAndStore<CSPINFO2007Dlg>(settings, info, parent);
        default:
            return false;
    }
}

}  // namespace quorvant

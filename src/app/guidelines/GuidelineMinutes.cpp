#include "app/guidelines/GuidelineMinutes.h"

#include "display/GIntSpinButton.h"

namespace quorvant {

namespace {

constexpr int kFewestMinutes = 1;
constexpr int kMostMinutes = 480;

}  // namespace

GIntSpinButton* MakeMinutesField(std::int64_t seconds)
{
    auto* field = new GIntSpinButton;
    field->SetRange(kFewestMinutes, kMostMinutes);
    field->setMinimumWidth(90);
    // A damaged or unset length (negative, zero, huge) is brought into the range by the field.
    const std::int64_t minutes = seconds / 60;
    field->SetValue(static_cast<int>(minutes > kMostMinutes ? kMostMinutes : minutes));
    return field;
}

}  // namespace quorvant

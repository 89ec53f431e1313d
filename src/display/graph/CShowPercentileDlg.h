#pragma once

#include <QDialog>
#include <array>

#include "display/graph/LogGraphSettings.h"

class QCheckBox;

namespace quorvant {

class GFloatSpinButton;

// "Percentile Options": which of the eight LN the percentile box shows, and the N of each in
// percent (0.1 .. 100, one decimal). A row's number can be edited only while it is ticked.
class CShowPercentileDlg : public QDialog {
    Q_OBJECT

public:
    using Flags = std::array<bool, kPercentileCount>;
    using Levels = std::array<double, kPercentileCount>;

    CShowPercentileDlg(const Flags& flags, const Levels& levels, QWidget* parent = nullptr);

    const Flags& ShownFlags() const { return m_flags; }
    const Levels& PercentileLevels() const { return m_levels; }
    QCheckBox* Row(int i) const { return m_checks[static_cast<std::size_t>(i)]; }
    GFloatSpinButton* Field(int i) const { return m_fields[static_cast<std::size_t>(i)]; }

    void accept() override;

private:
    void RowToggled(int i, bool checked);

    Flags m_flags;
    Levels m_levels;
    std::array<QCheckBox*, kPercentileCount> m_checks{};
    std::array<GFloatSpinButton*, kPercentileCount> m_fields{};
};

}  // namespace quorvant

#pragma once

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QString>

namespace quorvant {

class GFloatSpinButton;

// Small builders the settings dialogs share, so every dialog lays out its fields alike.
GFloatSpinButton* AddDecimalField(QGridLayout* grid, int row, const QString& label, double minimum,
                                  double maximum, double step);
// A text field the user reads but does not edit.
QLineEdit* MakeReadOnlyField();
// A drop-down list of (text, number) entries; the number is the entry's data.
void FillList(QComboBox* list, const std::initializer_list<std::pair<const char*, int>>& entries);
// Adds the report and period lengths the program offers, " 10 seconds" (10) to " 24 hours"
// (86400), each with its length in seconds as data.
void AddTimeSpanEntries(QComboBox* list);
// Selects the entry whose data equals `value`; false (selection unchanged) when there is none.
bool SelectByData(QComboBox* list, int value);

}  // namespace quorvant

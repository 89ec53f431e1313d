/*
 * Builds labelled fields and drop-down lists for dialogs. List entries carry a number as item
 * data: FillList stores it and SelectByData finds it again, so callers deal in values rather than
 * positions.
 */
#include "app/dialogs/DialogLayout.h"

#include <QLabel>
#include <QLineEdit>

#include "display/GFloatSpinButton.h"

namespace quorvant {

GFloatSpinButton* AddDecimalField(QGridLayout* grid, int row, const QString& label, double minimum,
                                  double maximum, double step)
{
    auto* field = new GFloatSpinButton;
    field->SetRange(minimum, maximum, step, -1);
    field->setMinimumWidth(90);
    auto* caption = new QLabel(label);
    // With a buddy, an "&" shortcut in the label moves the focus to the field's text part.
    caption->setBuddy(field->TextField());
    grid->addWidget(caption, row, 0);
    grid->addWidget(field, row, 1);
    return field;
}

QLineEdit* MakeReadOnlyField()
{
    // Created without a parent, so the caller must place it in a layout or otherwise own it.
    auto* field = new QLineEdit;
    field->setReadOnly(true);
    return field;
}

void FillList(QComboBox* list, const std::initializer_list<std::pair<const char*, int>>& entries)
{
    for (const auto& [text, value] : entries) {
        list->addItem(QString::fromUtf8(text), value);
    }
}

void AddTimeSpanEntries(QComboBox* list)
{
    // Entries are appended, so a second call on the same list would duplicate them.
    FillList(list, {{" 10 seconds", 10},
                    {" 30 seconds", 30},
                    {" 1 minute", 60},
                    {" 2 minutes", 120},
                    {" 5 minutes", 300},
                    {" 10 minutes", 600},
                    {" 15 minutes", 900},
                    {" 30 minutes", 1800},
                    {" 1 hour", 3600},
                    {" 2 hours", 7200},
                    {" 4 hours", 14400},
                    {" 6 hours", 21600},
                    {" 8 hours", 28800},
                    {" 12 hours", 43200},
                    {" 16 hours", 57600},
                    {" 18 hours", 64800},
                    {" 24 hours", 86400}});
}

bool SelectByData(QComboBox* list, int value)
{
    // findData returns -1 when nothing matches. A successful selection that changes the index also
    // triggers handlers connected to the list.
    const int index = list->findData(value);
    if (index < 0) {
        return false;
    }
    list->setCurrentIndex(index);
    return true;
}

}  // namespace quorvant

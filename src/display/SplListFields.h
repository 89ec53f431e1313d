#pragma once

#include <QComboBox>

#include "display/SplWindowLayout.h"

namespace quorvant {

// The SPL window dialogs' drop-down lists: (text, number) entries with the number as item data.
void FillItemList(QComboBox* list, const SplItemList& entries);
// Selects the entry whose number is `value`; the first entry when no entry has it.
void SelectItem(QComboBox* list, std::int32_t value);

}  // namespace quorvant

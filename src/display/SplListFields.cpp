/*
 * Fills a combo box from (text, number) pairs and selects by number, so FillItemList has to run
 * before SelectItem.
 */
#include "display/SplListFields.h"

namespace quorvant {

void FillItemList(QComboBox* list, const SplItemList& entries)
{
    list->clear();
    for (const auto& [text, value] : entries) {
        list->addItem(QString::fromLatin1(text), value);
    }
}

void SelectItem(QComboBox* list, std::int32_t value)
{
    const int index = list->findData(value);
    list->setCurrentIndex(index >= 0 ? index : 0);
}

}  // namespace quorvant

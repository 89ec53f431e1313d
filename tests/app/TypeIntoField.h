#pragma once

#include <QLineEdit>
#include <QTest>

#include "display/GSpinButtonBase.h"

namespace quorvant::test {

// Types into a number field and leaves it with Enter, as a user does.
inline void Type(GSpinButtonBase* field, const char* text)
{
    field->TextField()->selectAll();
    QTest::keyClick(field->TextField(), Qt::Key_Backspace);
    QTest::keyClicks(field->TextField(), QString::fromLatin1(text));
    QTest::keyClick(field->TextField(), Qt::Key_Return);
}

}  // namespace quorvant::test

#pragma once

#include <QApplication>
#include <QKeyEvent>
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

// Types `text` into a line edit key by key, letters outside ASCII ("ä", "ß", CJK) included,
// which QTest's key clicks cannot send.
inline void TypeText(QLineEdit* field, const QString& text)
{
    for (const QChar letter : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(field, &release);
    }
}

}  // namespace quorvant::test

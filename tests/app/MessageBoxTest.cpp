// The program's questions as message boxes: Enter gives the answer the question presets.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "WhenShown.h"
#include "app/shell/CQtMessageSink.h"

namespace quorvant {
namespace {

// Puts AskYesNo on screen once for each preset and checks two results: the button the box marks as
// its default, and the bool returned after Enter.
TEST(MessageBox, EnterGivesThePresetAnswer)
{
    for (const IMessageSink::Preset preset :
         {IMessageSink::Preset::Yes, IMessageSink::Preset::No}) {
        QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
        // Set up before AskYesNo, which returns only once the box is answered; the default button
        // is read before Enter closes the box.
        test::WhenShown<QMessageBox>([&shownDefault](QMessageBox& box) {
            shownDefault = box.standardButton(box.defaultButton());
            QTest::keyClick(&box, Qt::Key_Return);
        });
        CQtMessageSink sink;
        const bool yes = sink.AskYesNo("Quit?", preset);
        const bool presetYes = preset == IMessageSink::Preset::Yes;
        EXPECT_EQ(yes, presetYes);
        EXPECT_EQ(shownDefault, presetYes ? QMessageBox::Yes : QMessageBox::No);
    }
}

}  // namespace
}  // namespace quorvant

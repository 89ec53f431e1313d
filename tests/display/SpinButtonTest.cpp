// The number fields every dialog uses: how typed text is read, limited and shown, and how far an
// arrow move goes.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "display/GFloatSpinButton.h"
#include "display/GIntSpinButton.h"

namespace quorvant {
namespace {

// Types `text` into the field as a user would and presses Enter.
void TypeAndEnter(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

class DecimalField : public testing::Test {
protected:
    void SetUp() override
    {
        field.SetRange(0.1, 100.0, 1.0, 1);
        field.SetValue(50.0);
    }
    GFloatSpinButton field;
};

TEST_F(DecimalField, TypedTextIsReadLimitedAndShownNormalised)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"12,34", "12.3"},  // a decimal comma reads like a point
        {"250", "100.0"},   // above the maximum
        {"0", "0.1"},       // below the minimum
        {"", "0.1"},        // empty keeps the previous value
        {"-", "0.1"},       // a lone sign is no number
        {"7.25", "7.2"},   {"e", "7.2"},
    };
    for (const Case& c : cases) {
        TypeAndEnter(field.TextField(), QString::fromLatin1(c.typed));
        EXPECT_EQ(field.TextField()->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(DecimalField, RefusesForeignCharactersAndSecondSeparators)
{
    field.SetRange(0.1, 100.0, 0.01, 2);
    TypeAndEnter(field.TextField(), QStringLiteral("1a2.5,3e"));
    // 'a' and the second separator never reach the field: "12.53e" is read as 12.53.
    EXPECT_EQ(field.TextField()->text(), QStringLiteral("12.53"));
    EXPECT_DOUBLE_EQ(field.GetValue(), 12.53);
}

TEST_F(DecimalField, ArrowJumpsMoveByTheirMultiplierWithinTheRange)
{
    QSignalSpy edited(&field, &GFloatSpinButton::Edited);
    field.ArrowMoved(20);  // a jump of 20 positions moves by 100 steps
    EXPECT_DOUBLE_EQ(field.GetValue(), 100.0);
    field.ArrowMoved(1);  // at the maximum: nothing changes, nobody is told
    EXPECT_EQ(edited.count(), 1);
    field.ArrowMoved(-20);
    EXPECT_DOUBLE_EQ(field.GetValue(), 0.1);
    field.SetValue(10.0);
    field.ArrowMoved(-3);  // x10
    EXPECT_DOUBLE_EQ(field.GetValue(), 0.1);
    field.SetValue(10.0);
    field.ArrowMoved(1);
    EXPECT_DOUBLE_EQ(field.GetValue(), 11.0);
    EXPECT_EQ(GFloatSpinButton::JumpMultiplier(101), 1000);
    EXPECT_EQ(GFloatSpinButton::JumpMultiplier(-11), 100);
}

TEST(DecimalFieldRange, NonPositiveStepAndDerivedDecimals)
{
    GFloatSpinButton field;
    field.SetRange(0.0, 10.0, 0.0, -1);
    EXPECT_EQ(field.Decimals(), 1);
    field.SetRange(0.0, 10.0, 0.01, -1);
    EXPECT_EQ(field.Decimals(), 2);
    field.SetValue(3.14159);
    EXPECT_EQ(field.TextField()->text(), QStringLiteral("3.14"));
}

TEST(IntegerField, TypingBelowTheMinimumShowsTheMinimumAndMinusIsRefused)
{
    GIntSpinButton field;
    field.SetRange(1, 10080);
    field.SetValue(5);
    QSignalSpy edited(&field, &GIntSpinButton::Edited);
    TypeAndEnter(field.TextField(), QStringLiteral("-0"));
    EXPECT_EQ(field.TextField()->text(), QStringLiteral("1"));
    EXPECT_EQ(field.Value(), 1);
    EXPECT_GE(edited.count(), 1);
}

TEST(IntegerField, StartsOneBelowTheMinimumUntilAValueIsSet)
{
    GIntSpinButton field;
    field.SetRange(1, 60);
    EXPECT_EQ(field.Value(), 0);
    EXPECT_EQ(field.SpecialValue(), 0);
}

TEST(IntegerField, MinusOnlyWithANegativeMinimumAndSpecialText)
{
    GIntTextSpinButton field;
    field.SetRange(-5, 5);
    field.SetSpecialValue(-5, QStringLiteral("Off"));
    TypeAndEnter(field.TextField(), QStringLiteral("-3"));
    EXPECT_EQ(field.Value(), -3);
    field.SetValue(-5);
    EXPECT_EQ(field.TextField()->text(), QStringLiteral("Off"));
    field.ArrowMoved(1);
    EXPECT_EQ(field.TextField()->text(), QStringLiteral("-4"));
    field.SetValue(5);
    field.ArrowMoved(1);
    EXPECT_EQ(field.Value(), 5);
}

}  // namespace
}  // namespace quorvant

// Who gets a request slot when a crowd comes from one address.
#include <gtest/gtest.h>

#include "remote/CRequestSlots.h"

namespace quorvant::remote {
namespace {

const QByteArray kCrowd = "10.0.0.1";
const QByteArray kOther = "10.0.0.2";
const QByteArray kThird = "10.0.0.3";

TEST(RequestSlots, ACrowdFillsOnlyItsOwnSlotsAndWaitsUnserved)
{
    CRequestSlots slots(8, 3, 100);
    for (CRequestSlots::Id id = 1; id <= 3; ++id) {
        EXPECT_TRUE(slots.Admit(id, kCrowd).served);
    }
    for (CRequestSlots::Id id = 4; id <= 50; ++id) {
        const CRequestSlots::Admission admission = slots.Admit(id, kCrowd);
        EXPECT_FALSE(admission.served);
        EXPECT_TRUE(admission.givenUp.empty());
    }
    EXPECT_TRUE(slots.Admit(100, kOther).served);
    EXPECT_EQ(slots.Served(), 4);
    EXPECT_EQ(slots.Waiting(), 47);
    EXPECT_TRUE(slots.Waits(4));
    EXPECT_FALSE(slots.Waits(100));
}

TEST(RequestSlots, AFreedSlotGoesToTheAddressHoldingFewestThenTheOldest)
{
    CRequestSlots slots(4, 4, 100);
    for (CRequestSlots::Id id = 1; id <= 3; ++id) {
        ASSERT_TRUE(slots.Admit(id, kCrowd).served);
    }
    ASSERT_TRUE(slots.Admit(4, kOther).served);
    // All four slots taken: everyone waits now.
    ASSERT_FALSE(slots.Admit(5, kCrowd).served);
    ASSERT_FALSE(slots.Admit(6, kCrowd).served);
    ASSERT_FALSE(slots.Admit(7, kOther).served);
    ASSERT_FALSE(slots.Admit(8, kThird).served);
    ASSERT_FALSE(slots.Admit(9, kThird).served);
    // The third address holds none, so its oldest goes first, though it came after the others.
    EXPECT_EQ(slots.Release(1), CRequestSlots::Id{8});
    // Then each address holds one: the oldest waiting goes first.
    EXPECT_EQ(slots.Release(2), CRequestSlots::Id{5});
    EXPECT_EQ(slots.Release(3), CRequestSlots::Id{6});
    // A waiting connection that gives up takes nothing with it.
    EXPECT_EQ(slots.Release(9), std::nullopt);
    EXPECT_EQ(slots.Release(4), CRequestSlots::Id{7});
    EXPECT_EQ(slots.Waiting(), 0);
    EXPECT_EQ(slots.Release(42), std::nullopt);  // unknown
}

TEST(RequestSlots, AFreedSlotOfACrowdAtItsBoundStaysWithItsOwnQueue)
{
    CRequestSlots slots(10, 2, 100);
    ASSERT_TRUE(slots.Admit(1, kCrowd).served);
    ASSERT_TRUE(slots.Admit(2, kCrowd).served);
    ASSERT_FALSE(slots.Admit(3, kCrowd).served);
    EXPECT_EQ(slots.Release(1), CRequestSlots::Id{3});
    EXPECT_EQ(slots.ServedFrom(kCrowd), 2);
}

TEST(RequestSlots, OverTheWaitingBoundTheBusiestAddressGivesUpItsOldest)
{
    CRequestSlots slots(1, 1, 3);
    ASSERT_TRUE(slots.Admit(1, kOther).served);
    ASSERT_FALSE(slots.Admit(2, kCrowd).served);
    ASSERT_FALSE(slots.Admit(3, kOther).served);
    ASSERT_FALSE(slots.Admit(4, kCrowd).served);
    const CRequestSlots::Admission fifth = slots.Admit(5, kCrowd);
    EXPECT_FALSE(fifth.served);
    EXPECT_EQ(fifth.givenUp, std::vector<CRequestSlots::Id>{2});
    const CRequestSlots::Admission sixth = slots.Admit(6, kThird);
    EXPECT_EQ(sixth.givenUp, std::vector<CRequestSlots::Id>{4});
    EXPECT_EQ(slots.Waiting(), 3);
    EXPECT_TRUE(slots.Waits(6));
}

}  // namespace
}  // namespace quorvant::remote

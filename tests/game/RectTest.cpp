/*
 * Compares a Rect with an equal one and with four that each differ in a single field.
 */
#include "game/Rect.h"

#include <gtest/gtest.h>

TEST(RectTest, EqualOnlyWhenAllFourFieldsAre)
{
    Rect a{1, 2, 3, 4};
    EXPECT_TRUE(a == (Rect{1, 2, 3, 4}));
    EXPECT_FALSE(a != (Rect{1, 2, 3, 4}));
    for (Rect other : {Rect{0, 2, 3, 4}, Rect{1, 0, 3, 4}, Rect{1, 2, 0, 4}, Rect{1, 2, 3, 0}}) {
        EXPECT_FALSE(a == other);
        EXPECT_TRUE(a != other);
    }
}

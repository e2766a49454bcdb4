/*
 * Checks the two-component vector: sums that drop tiny components, length, scaling and
 * normalizing, the zero vector included.
 */
#include "game/Vector.h"

#include <gtest/gtest.h>

TEST(VectorTest, SumDropsComponentsBelowOneTenth)
{
    struct Case {
        Vector a, b;
        float x, y;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.05f, 3.0f}, 0.0f, 3.0f},
        {{0.15f, 0.0f}, {-0.2f, 0.0f}, 0.0f, 0.0f},   // -0.05 settles to 0
        {{0.0f, 0.0f}, {-0.0999f, 0.1f}, 0.0f, 0.1f}, // 0.1 itself stays
        {{1.0f, -2.0f}, {0.5f, -0.5f}, 1.5f, -2.5f},
    };
    for (const Case& c : cases) {
        Vector sum = c.a + c.b;
        EXPECT_FLOAT_EQ(sum.x, c.x);
        EXPECT_FLOAT_EQ(sum.y, c.y);
        Vector acc = c.a;
        // The compound form must settle small components exactly as the plain sum does.
        acc += c.b;
        EXPECT_FLOAT_EQ(acc.x, c.x);
        EXPECT_FLOAT_EQ(acc.y, c.y);
    }
}

TEST(VectorTest, LengthScaleAndNormalize)
{
    Vector v(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(v.length(), 5.0f);
    // Dividing (3, 4) by its length 5 gives (0.6, 0.8).
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    v *= 10.0f;
    EXPECT_FLOAT_EQ(v.x, 6.0f);
    EXPECT_FLOAT_EQ(v.y, 8.0f);
    v.setZero();
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
}

TEST(VectorTest, NormalizingZeroGivesZero)
{
    Vector v;
    v.normalize();
    // Dividing by the zero length would give NaN, which equals nothing and would fail here.
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
}

/*
 * Checks the delays failed() returns: they double with each failure in a row, 32000 is followed by
 * 60000 instead of 64000, and landed() brings back the first delay.
 */
#include "core/store/save_retry.h"

#include <gtest/gtest.h>

using namespace pindrel;

TEST(SaveRetry, DelaysDoubleUpToTheBoundAndStartAgainOnceASaveLands) {
    SaveRetry retry;
    EXPECT_FALSE(retry.failing());
    const int expected[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (const int delay : expected)
        EXPECT_EQ(retry.failed(), delay);
    EXPECT_TRUE(retry.failing());
    // Hours of failures never overflow the delay.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(retry.failed(), SaveRetry::LONGEST_DELAY_MS);

    retry.landed();
    EXPECT_FALSE(retry.failing());
    EXPECT_EQ(retry.failed(), SaveRetry::FIRST_DELAY_MS);
}

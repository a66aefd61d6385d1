// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskThread.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessaline;

// A run's failure comes out of finish() once, and the same thread goes on with the next runs,
// whose work the owner sees after each finish().
TEST(TaskThread, AFailureComesOutOnceAndTheRunsGoOn) {
    int runs = 0;
    TaskThread thread([&runs] {
        if (++runs == 2)
            throw std::runtime_error("second run");
    });
    EXPECT_FALSE(thread.pending());
    thread.finish(); // nothing under way
    for (int expected = 1; expected <= 4; ++expected) {
        thread.start();
        EXPECT_TRUE(thread.pending());
        if (expected == 2)
            EXPECT_THROW(thread.finish(), std::runtime_error);
        else
            thread.finish();
        EXPECT_FALSE(thread.pending());
        EXPECT_EQ(runs, expected);
    }
    thread.start(); // left under way: the destructor waits for it
}

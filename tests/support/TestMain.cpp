#include "TestMessageThread.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Listing the tests (CTest's discovery) needs no JUCE.
    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    quivet::test::TestMessageThread::start();
    const int result = RUN_ALL_TESTS();
    quivet::test::TestMessageThread::stop();
    return result;
}

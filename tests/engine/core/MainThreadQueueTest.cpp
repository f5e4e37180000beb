/*
 * Checks that tasks posted from a worker run in posting order when drained, and that Drain
 * survives a throwing task and returns how many tasks it ran.
 */
#include "engine/core/MainThreadQueue.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pagelift {

TEST(MainThreadQueue, RunsPostsFromOtherThreadsInOrderOnTheDrainingThread)
{
    MainThreadQueue queue;
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            queue.Post([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    EXPECT_EQ(queue.Drain(), 100u);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(MainThreadQueue, TaskPostedWhileDrainingWaitsAndThrowingTaskIsLogged)
{
    test::LogCapture log;
    MainThreadQueue queue;
    int later = 0;
    queue.Post([&] { queue.Post([&] { ++later; }); });
    queue.Post([] { throw std::runtime_error("boom"); });
    // Both tasks count, the throwing one included; the task posted from within the first is left
    // for the next Drain, which returns 1.
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(later, 1);
}

} // namespace pagelift

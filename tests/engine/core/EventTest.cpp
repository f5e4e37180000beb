/*
 * Checks that handlers may be added and removed while an event is being raised.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>
#include <vector>

namespace pagelift {

TEST(Event, HandlersRunInOrderAndRemovalDuringRaiseIsSafe)
{
    Event<int> event;
    std::vector<int> seen;
    int a, b, c;
    event.Add(&a, [&](int v) { seen.push_back(v); event.Remove(&b); });
    event.Add(&b, [&](int v) { seen.push_back(v * 10); });
    event.Add(&c, [&](int v) {
        seen.push_back(v * 100);
        event.Add(&a, [&](int w) { seen.push_back(-w); });
    });
    event(1);
    EXPECT_EQ(seen, (std::vector<int> { 1, 100 }));
    seen.clear();
    event(2);
    EXPECT_EQ(seen, (std::vector<int> { 2, 200, -2 }));
    // Takes out the first handler and both that &c added under the same key, leaving only &c's.
    event.Remove(&a);
    EXPECT_EQ(event.Count(), 1u);
}

} // namespace pagelift

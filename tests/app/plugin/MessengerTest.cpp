/*
 * Publishes messages on the process-wide bus and checks who hears them. Listeners subscribe by
 * message type, and what they record or count shows the deliveries, while the bus's own table
 * shows whether entries are dropped. As the bus is shared, it is reset after each test.
 */
#include "src/plugin/Messenger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pagelift::plugin {
namespace {

struct Score {
    int points;
};
struct Chat {
    std::string text;
};

// One object can listen to several types: the overload of OnListen is chosen by the message, and
// the prefix in the list tells which one ran.
struct Listener : INotify<Score>, INotify<Chat> {
    void OnListen(const Score& message) override { heard.push_back("score " + std::to_string(message.points)); }
    void OnListen(const Chat& message) override { heard.push_back("chat " + message.text); }
    std::vector<std::string> heard;
};

class MessengerTest : public ::testing::Test {
protected:
    // Without the reset, subscriptions made in one test would still be in the table for the next.
    void TearDown() override { Messenger::Reset(); }
    Messenger& bus = Messenger::Default();
};

TEST_F(MessengerTest, DeliversByTypeInOrderAndDoubleSubscribersHearTwice)
{
    Listener first;
    Listener second;
    bus.Subcribe<Score>(first);
    bus.Subcribe<Score>(second);
    bus.Subcribe<Score>(first);
    bus.Subcribe<Chat>(second);

    bus.Publish(Score { 3 });
    bus.Publish(Chat { "hi" });
    bus.Publish(3.5); // nobody listens to doubles
    EXPECT_EQ(first.heard, (std::vector<std::string> { "score 3", "score 3" }));
    EXPECT_EQ(second.heard, (std::vector<std::string> { "score 3", "chat hi" }));

    bus.UnSubcribe<Score>(first);
    bus.Publish(Score { 4 });
    EXPECT_EQ(first.heard.size(), 3u) << "one unsubscribe removes one of the two";
}

TEST_F(MessengerTest, TheLastUnsubscribeDropsTheTypesEntry)
{
    Listener listener;
    bus.Subcribe<Chat>(listener);
    // Only the Chat entry may exist afterwards, so this call must not add an empty one for Score.
    bus.UnSubcribe<Score>(listener); // never subscribed: nothing changes
    EXPECT_EQ(bus.ListSubcribe.size(), 1u);
    bus.UnSubcribe<Chat>(listener);
    EXPECT_TRUE(bus.ListSubcribe.empty());
}

TEST_F(MessengerTest, ADestroyedSubscriberIsNeverCalled)
{
    auto gone = std::make_unique<Listener>();
    Listener stays;
    bus.Subcribe<Score>(*gone);
    bus.Subcribe<Score>(stays);
    // The listener goes away without unsubscribing. After the publish the list for Score holds
    // just the one that stays.
    gone.reset();
    bus.Publish(Score { 1 });
    EXPECT_EQ(stays.heard.size(), 1u);
    EXPECT_EQ(bus.ListSubcribe.begin()->second.size(), 1u);
}

TEST_F(MessengerTest, AListenerMayLeaveWhileHearing)
{
    // Whichever of the two is called first removes the other during the delivery, so the total is
    // 1 in either order. A second call would mean that the publish still used the removed
    // subscription.
    struct Leaver : INotify<Score> {
        void OnListen(const Score&) override
        {
            ++calls;
            Messenger::Default().UnSubcribe<Score>(*other);
        }
        Leaver* other = nullptr;
        int calls = 0;
    };
    Leaver a;
    Leaver b;
    a.other = &b;
    b.other = &a;
    bus.Subcribe<Score>(a);
    bus.Subcribe<Score>(b);
    bus.Publish(Score { 1 });
    EXPECT_EQ(a.calls + b.calls, 1);
}

} // namespace
} // namespace pagelift::plugin

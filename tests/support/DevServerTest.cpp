#include "tests/support/DevServer.h"

#include <gtest/gtest.h>

namespace pagelift::test {

// The fixture reads the demo room and its screen key from the server's
// start-up lines; the command-line big screen joins that room with the key.
TEST(DevServerTest, TheBigScreenJoinsTheDemoRoomWithItsScreenKey)
{
    DevServer server;
    EXPECT_FALSE(server.DemoRoom().empty());
    EXPECT_EQ(server.DemoRoom().find('#'), std::string::npos);
    EXPECT_EQ(server.ScreenKey().size(), 32u);
    auto screen = server.StartBigScreen({ "--delay", "0" });
    EXPECT_TRUE(screen->Running());
}

} // namespace pagelift::test

/*
 * Checks that PrintLog joins its arguments into one line such as "[Menu] Count: 42", numbers
 * included, and logs it at the level matching its type.
 */
#include "tests/support/LogCapture.h"
#include "src/shell/DebugUtils.h"

#include <gtest/gtest.h>

namespace pagelift {

TEST(DebugUtils, FormatsOneLineAtTheLevelOfItsTypeAndNoneForUnknownTypes)
{
    test::LogCapture log;
    DebugUtils::PrintLog("Preload", "Start", "config read", DebugUtils::LogType::Warning);
    DebugUtils::PrintLog("Menu", "Count", 42, DebugUtils::LogType::Error);
    // The value 3 is no known type, so this call must add no line and the count below stays at
    // two.
    DebugUtils::PrintLog("Menu", "Odd", "nothing", static_cast<DebugUtils::LogType>(3));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "[Preload] Start: config read");
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_EQ(lines[1].text, "[Menu] Count: 42");
    EXPECT_EQ(lines[1].level, LogLevel::Error);
}

} // namespace pagelift

#include "camera/Test.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace {

using namespace gw;

class TestCountersTest : public test::EngineFixture {
  protected:
    // The four counters of the last GUI pass's label.
    std::vector<long> counters() {
        const auto commands = engine.system<UiSystem>().gui().commands();
        EXPECT_EQ(commands.size(), 1u);
        std::vector<long> values;
        if (commands.empty()) return values;
        std::istringstream in(commands[0].text);
        for (long v; in >> v;)
            values.push_back(v);
        return values;
    }
};

TEST_F(TestCountersTest, CountersAdvanceByTheirClocksAndShowInOneLabel) {
    engine.system<UiSystem>();
    auto& t = create("Diagnostics").addComponent<::Test>();
    EXPECT_TRUE(t.threadRunning());
    EXPECT_TRUE(t.isInvoking("Increm1"));
    stepFrames(1);
    auto first = counters();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[1], 1); // the named call, due after 0.001 s
    EXPECT_EQ(first[2], 1); // game time passed 0
    EXPECT_EQ(first[3], 1); // the wall clock passed 0
    EXPECT_GE(first[0], 0);

    stepSeconds(2.5f); // game time 2.5 s, far less wall time
    auto later = counters();
    ASSERT_EQ(later.size(), 4u);
    EXPECT_EQ(later[1], 3); // at 0.001, 1.001, 2.001
    EXPECT_EQ(later[2], 3);
    EXPECT_GE(later[3], 1);
}

TEST_F(TestCountersTest, ThreadStopsPromptlyOnDisableAndStartsAgainOnEnable) {
    auto& t = create("Diagnostics").addComponent<::Test>();
    stepFrames(2);
    t.setEnabled(false); // joins at once: the thread's sleep is cut short
    EXPECT_FALSE(t.threadRunning());
    t.setEnabled(true);
    EXPECT_TRUE(t.threadRunning());
    engine.destroy(t.object()); // disabled on the way out
    stepFrames(1);
    EXPECT_EQ(engine.find("Diagnostics"), nullptr);
}

} // namespace

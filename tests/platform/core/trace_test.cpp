// The event trace: lines in order with the engine's clock, nothing built while it is off.
#include <gtest/gtest.h>

#include "platform/core/Trace.h"
#include "support/CountingAllocator.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

class TraceTest : public test::EngineFixture {
  protected:
    // The trace is static and its callback captures this fixture. Stopping it here, before the
    // members are destroyed, keeps later events from writing to a vector that is gone.
    ~TraceTest() override { Trace::stop(); }
    std::vector<std::string> lines;
    void capture() {
        // The view is copied into a string of its own, so the stored lines do not depend on the
        // trace's buffer.
        Trace::startCallback([this](std::string_view l) { lines.emplace_back(l); });
    }
};

TEST_F(TraceTest, EventsCarryTheClockAndTheirFieldsInOrder) {
    engine.setBuildList({{"One", nullptr}});
    capture();
    engine.loadSceneNow(0);
    stepFrames(3);
    Trace::event("kill counted", {{"count", 1}, {"quota", 4}, {"who", "Soldier \"A\""}});
    engine.setTimeScale(0.5f, "console");
    // Two lines from the load, one from the event and one from the scale change; the three frames
    // add none. Three frames of 1/60 s give the 0.050000 below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("\"event\":\"scene load started\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"event\":\"scene load finished\""), std::string::npos);
    EXPECT_EQ(lines[2], "{\"event\":\"kill counted\",\"frame\":3,\"time\":0.050000,\"realTime\":0.050000,"
                        "\"count\":1,\"quota\":4,\"who\":\"Soldier \\\"A\\\"\"}");
    EXPECT_NE(lines[3].find("\"from\":1.000000,\"to\":0.500000,\"by\":\"console\""), std::string::npos);
}

TEST_F(TraceTest, SameLinesSameHashAndPausing) {
    capture();
    Trace::resetHash();
    Trace::event("a", {{"x", 1}});
    // No frame passes between the two events, so the clock fields in both lines are equal and the
    // hashes can match.
    std::uint64_t once = Trace::hash();
    Trace::resetHash();
    Trace::event("a", {{"x", 1}});
    EXPECT_EQ(Trace::hash(), once);
    // Disabling drops events but keeps the callback, so "c" arrives later without a new start.
    Trace::setEnabled(false);
    Trace::event("b");
    EXPECT_EQ(lines.size(), 2u);
    Trace::setEnabled(true);
    Trace::event("c");
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(TraceTest, OffCostsNoAllocation) {
    Trace::stop();
    long before = bench::allocationCount;
    for (int i = 0; i < 1000; ++i)
        if (Trace::on()) Trace::event("kill counted", {{"count", i}, {"npc", std::string("Soldier")}});
    EXPECT_EQ(bench::allocationCount - before, 0);
}

TEST_F(TraceTest, UnwritableFileIsRefusedWithALine) {
    EXPECT_FALSE(Trace::startFile("/nonexistent-folder/trace.jsonl"));
    EXPECT_FALSE(Trace::on());
    EXPECT_TRUE(log.contains("cannot write the trace file"));
}

} // namespace
} // namespace gw

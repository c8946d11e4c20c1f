// A level played headless with the trace on: the events of the run, in order, with their fields.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/ProgressKeys.h"
#include "level/LevelStatus.h"
#include "level_scene.h"
#include "platform/core/Trace.h"
#include "platform/store/SettingsSystem.h"

namespace gw::test {
namespace {

// Trace is switched on through static functions, so it is shared by the whole process: the fixture
// starts it when constructed, before any scene is loaded, and must stop it again for the tests
// that follow.
class LevelTraceTest : public LevelSceneTest {
  protected:
    LevelTraceTest() {
        Trace::startCallback(
            [this](std::string_view line) { events.push_back(nlohmann::json::parse(line)); });
    }
    // Runs before `events` and the engine fixture are destroyed, so lines traced during the
    // teardown do not reach a vector that is gone.
    ~LevelTraceTest() override { Trace::stop(); }

    // The first event from `from` on named `name` whose fields include `fields`; fails the test
    // (returning the end) when there is none.
    std::size_t next(std::size_t from, std::string_view name,
                     const nlohmann::json& fields = nlohmann::json::object()) {
        // Returns the index of the match itself, not the one after it. A chained call starts on
        // that same event, which is harmless only while the next search asks for another name or
        // other field values.
        for (std::size_t i = from; i < events.size(); ++i) {
            if (events[i]["event"] != name) continue;
            bool all = true;
            // A subset test: fields that the event has beyond the wanted ones are ignored, and a
            // missing key counts as a mismatch.
            for (auto& [key, value] : fields.items())
                all = all && events[i].contains(key) && events[i][key] == value;
            if (all) return i;
        }
        ADD_FAILURE() << "no \"" << name << "\" " << fields.dump() << " after event " << from;
        // The end index makes later searches in a chain fail as well, rather than start over from
        // the beginning.
        return events.size();
    }

    void kill(int n) {
        std::string out, error;
        // Calls the command directly, so the arguments begin after the word "kill".
        ASSERT_TRUE(killCommand({"enemies", std::to_string(n)}, out, error)) << error;
    }

    std::vector<nlohmann::json> events;
};

TEST_F(LevelTraceTest, ALevelsEventsInTheOrderTheyHappen) {
    withSoldiers = true;
    startLevel(3);
    run(0.5f);
    press("skipObjective");
    run(1);
    kill(3);
    run(1);
    kill(1);
    run(8);

    std::size_t at = next(0, "scene load finished", {{"index", 2}});
    at = next(at, "button pressed", {{"handler", "skipObjective"}});
    at = next(at, "panel hidden", {{"name", "objectivPanel"}});
    at = next(at, "panel shown", {{"name", "timerPanal"}});
    at = next(at, "level set up", {{"level", 3}, {"quota", 4}});
    EXPECT_GT(events.at(at)["clock"].get<double>(), 0);
    at = next(at, "clock tick");
    at = next(at, "NPC died", {{"counted", true}});
    for (int count = 1; count <= 4; ++count)
        at = next(at, "kill counted", {{"count", count}, {"quota", 4}});
    at = next(at, "store write", {{"key", kCoins}});
    at = next(at, "level complete", {{"levelno", 4}});
    // operator[] below does not check its index, and a failed search returns the end, so the test
    // has to stop here in that case.
    ASSERT_LT(at, events.size());
    const int reward = events[at]["reward"];
    EXPECT_GE(reward, 100);
    EXPECT_LT(reward, 200);
    at = next(at, "panel shown", {{"name", "successPanel"}});
    next(at, "store write", {{"key", kLevelNo}, {"value", 4}});

    // Every line carries the clocks, and frames never go back.
    long long frame = 0;
    // Several events may share a frame, so the number may repeat but not fall.
    for (const nlohmann::json& e : events) {
        ASSERT_TRUE(e.contains("time") && e.contains("realTime")) << e.dump();
        EXPECT_GE(e["frame"].get<long long>(), frame) << e.dump();
        frame = e["frame"];
    }
}

TEST_F(LevelTraceTest, FailingByTheClockAndByDeathNameTheirCause) {
    startLevel(1);
    run(0.5f);
    press("skipObjective");
    // Cuts the running clock to two seconds, so the three that follow are enough to time out.
    manager().minutes = 0;
    manager().seconds = 2;
    run(3);
    next(next(0, "level failed", {{"cause", "clock"}}), "panel shown", {{"name", "failPanel"}});

    events.clear();
    manager().levelFail();
    EXPECT_TRUE(events.empty()) << "a failed level fails once";

    // A fresh load is needed because the failed level ignores further failures, as just shown;
    // clearing the events then leaves only this run's.
    startLevel(1);
    events.clear();
    run(0.5f);
    press("skipObjective");
    manager().levelFail();
    next(0, "level failed", {{"cause", "death"}});
}

} // namespace
} // namespace gw::test

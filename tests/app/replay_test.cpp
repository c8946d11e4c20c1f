// A recorded run played back twice gives the recording's trace and state hashes both times.
#include <gtest/gtest.h>

#include <fstream>

#include "GameApp.h"
#include "audio/SoundManager.h"
#include "platform/core/Trace.h"
#include "support/EngineFixture.h"

namespace gw::app {
namespace {

struct RunHashes {
    std::uint64_t trace = 0, state = 0;
    bool operator==(const RunHashes&) const = default;
};

RunHashes runApp(LaunchOptions options, std::optional<Recording> replay = std::nullopt) {
    SoundManager::applicationIsQuitting = false; // each run is a new process as far as the service knows
    GameApp app(std::move(options), std::move(replay));
    app.console().setOutput([](std::string_view) {});
    EXPECT_EQ(app.run(), 0);
    return {Trace::hash(), stateHash(app.engine())};
}

TEST(ReplayTest, ReplayGivesTheRecordedHashesTwice) {
    test::LogCapture log;
    std::string dir = test::freshTempDir("replay");
    std::string script = dir + "/run.exec", record = dir + "/run.rec";
    std::ofstream(script) << "0.5 set Coins 7\n2 button OnClickContinueButton\n3 key escape\n";
    LaunchOptions o;
    o.headless = true;
    o.seed = 11;
    o.dataDir = dir + "/data";
    o.execFile = script;
    o.recordFile = record;
    o.seconds = 4;
    RunHashes recorded = runApp(o);

    for (int i = 0; i < 2; ++i) {
        LaunchOptions r;
        r.replayFile = record;
        Recording recording;
        std::string error;
        ASSERT_TRUE(prepareReplay(r, recording, error)) << error;
        EXPECT_EQ(runApp(r, recording), recorded) << "replay " << i;
    }
}

TEST(ReplayTest, BadRecordingsAreRefusedWithTheLine) {
    std::string dir = test::freshTempDir("replay-bad");
    struct Case {
        const char* text;
        const char* says;
    };
    for (Case c :
         {Case{"", "line 0: it is empty"}, Case{"{\"recording\":\"other\"}\n", "not a gatewatch recording"},
          Case{"{\"recording\":\"gatewatch\",\"version\":1,\"seed\":1,\"dt\":5,\"frames\":1,\"autoplay\":[],"
               "\"prefs\":{}}\n",
               "frame time"},
          Case{"{\"recording\":\"gatewatch\",\"version\":1,\"seed\":1,\"dt\":0.02,\"frames\":9,\"autoplay\":["
               "],"
               "\"prefs\":{}}\n{\"frame\":5,\"command\":[\"status\"]}\n{\"frame\":2,\"command\":[\"x\"]}\n",
               "line 3: its commands are out of frame order"},
          Case{"not json", "line 1"}}) {
        std::ofstream(dir + "/r.rec") << c.text;
        LaunchOptions o;
        o.replayFile = dir + "/r.rec";
        Recording r;
        std::string error;
        EXPECT_FALSE(prepareReplay(o, r, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

} // namespace
} // namespace gw::app

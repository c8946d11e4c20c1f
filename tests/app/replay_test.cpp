// A recorded run played back twice gives the recording's trace and state hashes both times.
#include <gtest/gtest.h>

#include <fstream>

#include "GameApp.h"
#include "audio/SoundManager.h"
#include "platform/core/Trace.h"
#include "support/EngineFixture.h"

namespace gw::app {
namespace {

// What two runs are compared by. The defaulted comparison needs both values equal, so a run with
// the same trace but another end state counts as different.
struct RunHashes {
    std::uint64_t trace = 0, state = 0;
    bool operator==(const RunHashes&) const = default;
};

// Without a recording this is a live run, with one it is a playback. The state hash is taken from
// the app's engine, so both hashes must be read before the app goes out of scope.
RunHashes runApp(LaunchOptions options, std::optional<Recording> replay = std::nullopt) {
    SoundManager::applicationIsQuitting = false; // each run is a new process as far as the service knows
    GameApp app(std::move(options), std::move(replay));
    app.console().setOutput([](std::string_view) {});
    app.setAutoplayOutput([](std::string_view) {});
    EXPECT_EQ(app.run(), 0);
    return {Trace::hash(), stateHash(app.engine())};
}

// Options and recording are built anew on each pass and only the file's path is filled in, so
// whatever else the playback needs has to come through prepareReplay. ASSERT_TRUE returns from
// this helper alone; the calling test goes on.
void expectReplaysGive(const std::string& record, const RunHashes& recorded) {
    for (int i = 0; i < 2; ++i) {
        LaunchOptions r;
        r.replayFile = record;
        Recording recording;
        std::string error;
        ASSERT_TRUE(prepareReplay(r, recording, error)) << error;
        EXPECT_EQ(runApp(r, recording), recorded) << "replay " << i;
    }
}

TEST(ReplayTest, ReplayGivesTheRecordedHashesTwice) {
    test::LogCapture log;
    std::string dir = test::freshTempDir("replay");
    std::string script = dir + "/run.exec", record = dir + "/run.rec";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the app runs.
    std::ofstream(script) << "0.5 set Coins 7\n2 button OnClickContinueButton\n3 key escape\n";
    LaunchOptions o;
    o.headless = true;
    o.seed = 11;
    o.dataDir = dir + "/data";
    o.execFile = script;
    o.recordFile = record;
    o.seconds = 4;
    // The argument is evaluated first, so the live run has ended and its app is destroyed before
    // the helper opens the recording.
    expectReplaysGive(record, runApp(o));
}

// The bot's run of level 1 from a fresh folder, once as it is and once looping on past the first
// round (a replay that lost the loop would stop at the round's end, frames short).
TEST(ReplayTest, ABotRunReplaysToTheRecordedHashes) {
    test::LogCapture log;
    struct Case {
        bool loop;
        std::optional<double> seconds;
    };
    for (const Case& c : {Case{false, std::nullopt}, Case{true, 36.0}}) {
        SCOPED_TRACE(c.loop ? "looping" : "once");
        std::string dir = test::freshTempDir(c.loop ? "replay-bot-loop" : "replay-bot");
        LaunchOptions o;
        o.headless = true;
        o.seed = 5;
        o.dataDir = dir + "/data";
        o.autoplay = true;
        o.autoplayLevels = {1};
        o.autoplayLoop = c.loop;
        o.seconds = c.seconds;
        o.recordFile = dir + "/bot.rec";
        const RunHashes recorded = runApp(o);
        Recording saved;
        std::string error;
        // Checking the saved file before replaying it makes a lost level list or loop flag show up
        // by name, not just as a hash mismatch.
        ASSERT_TRUE(loadRecording(o.recordFile, saved, error)) << error;
        EXPECT_EQ(saved.autoplayLevels, std::vector<int>{1});
        EXPECT_EQ(saved.autoplayLoop, c.loop);
        expectReplaysGive(o.recordFile, recorded);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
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
        // Opening for output empties the file, so one path serves the cases in turn.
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

#pragma once
// The small engine fixture every test builds on: a fresh engine with a fixed seed, a running scene,
// the log captured, and frames stepped with a chosen frame time.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw::test {

class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const; // some line contains the text
    int count(LogLevel level) const;
    std::vector<std::string> errors() const; // the error lines' texts, in order
    void clear() { lines_.clear(); }
    std::string dump() const;

  private:
    std::vector<LogLine> lines_;
    Log::Sink previous_;
};

class EngineFixture : public ::testing::Test {
  protected:
    EngineFixture() : engine(7) { scene = &engine.startEmptyScene("Test"); }

    void stepFrames(int frames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i)
            engine.step(dt);
    }
    // Steps until `seconds` of real (frame) time have passed.
    void stepSeconds(float seconds, float dt = 1.0f / 60.0f) {
        int frames = static_cast<int>(seconds / dt + 0.5f);
        stepFrames(frames, dt);
    }
    Object& create(std::string name) { return scene->createObject(std::move(name)); }

    LogCapture log;
    Engine engine;
    Scene* scene = nullptr;
};

// A folder under the test temp root, emptied first.
std::string freshTempDir(std::string_view name);

} // namespace gw::test

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace gw::test {

LogCapture::LogCapture() {
    previous_ = Log::setSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
        if (std::getenv("GW_TEST_ECHO_LOG")) Log::writeToStderr(level, text);
    });
}

LogCapture::~LogCapture() { Log::setSink(std::move(previous_)); }

bool LogCapture::contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_)
        n += l.level == level;
    return n;
}

std::vector<std::string> LogCapture::errors() const {
    std::vector<std::string> texts;
    for (auto& l : lines_)
        if (l.level == LogLevel::Error) texts.push_back(l.text);
    return texts;
}

std::string LogCapture::dump() const {
    std::string out;
    for (auto& l : lines_)
        out += l.text + "\n";
    return out;
}

namespace {

// The folders this test process made. They go when the process ends with every test passed (a data
// folder holds the clip cache, ~7 MB, so a suite left behind fills the disk over a day of runs); after a
// failure they stay for a look. A forked child leaves its parent's folders alone.
class MadeFolders {
  public:
    void add(std::filesystem::path dir) { dirs_.push_back(std::move(dir)); }
    ~MadeFolders() {
        if (getpid() != owner_ || ::testing::UnitTest::GetInstance()->Failed()) return;
        std::error_code ignored;
        for (auto& dir : dirs_)
            std::filesystem::remove_all(dir, ignored);
    }

  private:
    pid_t owner_ = getpid();
    std::vector<std::filesystem::path> dirs_;
};

} // namespace

std::string freshTempDir(std::string_view name) {
    namespace fs = std::filesystem;
    static MadeFolders made;
    const char* root = std::getenv("GW_TEST_TMP");
    fs::path base = root ? fs::path(root) : fs::temp_directory_path() / "gatewatch-tests";
    fs::path dir = base / (std::string(name) + "-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    made.add(dir);
    return dir.string();
}

} // namespace gw::test

#include "support/EngineFixture.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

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

std::string freshTempDir(std::string_view name) {
    namespace fs = std::filesystem;
    const char* root = std::getenv("GW_TEST_TMP");
    fs::path base = root ? fs::path(root) : fs::temp_directory_path() / "gatewatch-tests";
    fs::path dir = base / (std::string(name) + "-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir.string();
}

} // namespace gw::test

/*
 * Hands each log line to one replaceable sink, or to stderr while none is set. Writing and
 * swapping share one mutex; the error count is atomic and is read without it.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace gw {
namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& currentSink() {
    static Log::Sink sink;
    return sink;
}
std::atomic<long> gErrors{0};
} // namespace

void Log::writeToStderr(LogLevel level, std::string_view text) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

void Log::write(LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) ++gErrors;
    // Stays locked while the sink runs, so a sink must not log or call setSink itself: the mutex
    // is not recursive.
    std::lock_guard lock(sinkMutex());
    if (currentSink())
        currentSink()(level, text);
    else
        writeToStderr(level, text);
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

long Log::errorCount() { return gErrors.load(); }

} // namespace gw

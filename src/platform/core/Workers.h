#pragma once
// Work shared out among threads: `work` runs on up to `workers` threads at once, this one among them,
// and shareOut returns when every run has returned. Each run takes its own pieces of the job (from an
// atomic counter, say) until none are left. When the system gives fewer threads, fewer share the work.
#include <functional>

namespace gw {

void shareOut(int workers, const std::function<void()>& work);

} // namespace gw

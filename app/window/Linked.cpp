// The window backend linked into the program itself (the tests and the benchmarks).
#include "WindowBackend.h"

namespace gw::app {

const WindowBackend* windowBackend(std::string&) { return gw_window_backend(); }

} // namespace gw::app

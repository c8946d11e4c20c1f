/*
 * Refuses a font size below 1 with an error line and keeps the size already set.
 */
#include "platform/ui/Text.h"

#include <string>

#include "platform/core/Log.h"

namespace gw {

void Text::setFontSize(int pixels) {
    if (pixels < 1) {
        Log::error("Text '" + name() + "': font size " + std::to_string(pixels) + " refused (at least 1)");
        return;
    }
    fontSize_ = pixels;
}

} // namespace gw

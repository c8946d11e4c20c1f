/*
 * Keeps the fill amount within 0..1, turning NaN away before the clamp because it has no place in
 * an ordered range.
 */
#include "platform/ui/Image.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/math/MathUtil.h"

namespace gw {

void Image::setFillAmount(float amount) {
    if (std::isnan(amount)) {
        Log::error("Image '" + name() + "': fill amount is not a number; kept " +
                   std::to_string(fillAmount_));
        return;
    }
    fillAmount_ = math::clamp01(amount);
}

} // namespace gw

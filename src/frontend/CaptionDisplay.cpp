#include "frontend/CaptionDisplay.h"

#include "common/ComfortSettings.h"
#include "platform/core/Engine.h"
#include "platform/ui/Captions.h"

void CaptionDisplay::awake() { engine().system<ComfortSystem>(); }

void CaptionDisplay::lateUpdate() {
    engine().system<gw::CaptionSystem>().format(shown_);
    gw::Text& text = captionText.deref();
    if (text.text() != shown_) text.setText(shown_);
    // Hidden while empty, so the `ui` line lists it only with something to read.
    if (text.object().activeSelf() == shown_.empty()) text.object().setActive(!shown_.empty());
}

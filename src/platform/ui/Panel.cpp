#include "platform/ui/Panel.h"

#include "platform/core/Object.h"
#include "platform/core/Trace.h"

namespace gw {

void setPanelShown(Object& panel, bool shown) {
    // Traced first: what the panel's own callbacks do on showing follows it in the trace.
    if (panel.activeSelf() != shown && Trace::on())
        Trace::event(shown ? "panel shown" : "panel hidden", {{"name", panel.name()}});
    panel.setActive(shown);
}

} // namespace gw

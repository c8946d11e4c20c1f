#include "level/ScreenFadeRoutine.h"

#include "platform/core/Engine.h"
#include "platform/core/Trace.h"

gw::Routine screenFadeInOut(gw::Handle<gw::Image> screenFade, float speed, std::string_view fadeName) {
    if (gw::Trace::on()) gw::Trace::event("fade started", {{"fade", fadeName}, {"speed", speed}});
    screenFade->setEnabled(true);
    gw::Color colour = screenFade->color();
    colour.a = 0;
    screenFade->setColor(colour);
    // Each copy keeps its own alpha: two copies on one image write the same values.
    while (colour.a < 1) {
        colour.a += gw::gameTime().deltaTime * speed;
        screenFade->setColor(colour);
        co_await gw::NextFrame{};
    }
    co_await gw::WaitSeconds{0.5f};
    screenFade->setEnabled(false);
    if (gw::Trace::on()) gw::Trace::event("fade ended", {{"fade", fadeName}});
}

/*
 * Gives UI tests a canvas, buttons and a behaviour that logs its calls. Each bound button names a
 * handler by string, and a handler that runs appends its own name to a shared list, so tests can
 * check both which ran and in what order.
 */
#pragma once
// A canvas with buttons bound to a behaviour that records which handlers ran.
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace gw::test {

class Handlers : public Behaviour {
  public:
    Handlers() {
        exposeCall("pause", &Handlers::pause);
        exposeCall("resume", &Handlers::resume);
    }
    void pause() { calls.push_back("pause"); }
    void resume() { calls.push_back("resume"); }
    std::vector<std::string> calls;
};

class UiFixture : public EngineFixture {
  protected:
    UiFixture() : canvasObject(create("Canvas")), canvas(canvasObject.addComponent<Canvas>()) {
        handlers = &create("Hud").addComponent<Handlers>();
    }

    UiSystem& ui() { return engine.system<UiSystem>(); }

    // A button at `rect` (canvas pixels, top-left anchored) under `parent`, bound to `handler`.
    Button& addButton(std::string name, Object& parent, std::string handler,
                      PixelRect rect = {0, 0, 100, 40}) {
        Object& o = scene->createObject(std::move(name), parent);
        place(o, rect);
        Button& b = o.addComponent<Button>();
        // An empty handler name leaves the button unbound.
        if (!handler.empty()) b.bindOnClick(*handlers, std::move(handler));
        return b;
    }
    Button& addButton(std::string name, std::string handler, PixelRect rect = {0, 0, 100, 40}) {
        return addButton(std::move(name), canvasObject, std::move(handler), rect);
    }
    static RectLayout& place(Object& o, PixelRect rect) {
        auto* layout = o.getComponent<RectLayout>();
        // Reusing a present layout lets a test place the same object again to move it.
        if (!layout) layout = &o.addComponent<RectLayout>();
        // With anchors and pivot at zero, {10, 20, 100, 40} spans x 10 to 110 and y 20 to 60.
        layout->setAnchors({0, 0}, {0, 0});
        layout->setPivot({0, 0});
        layout->setAnchoredPosition({rect.x, rect.y});
        layout->setSize({rect.width, rect.height});
        return *layout;
    }

    // Must stay declared before canvas, which is initialised from it.
    Object& canvasObject;
    Canvas& canvas;
    Handlers* handlers = nullptr;
};

} // namespace gw::test

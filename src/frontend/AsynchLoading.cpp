/*
 * Starts the gameplay scene's background load and mirrors its progress in an image. awake() finds
 * the image before start() launches the routine, which then updates the fill once per frame until
 * the load reports done.
 */
#include "frontend/AsynchLoading.h"

#include "common/ProgressKeys.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Image.h"

namespace {
constexpr int kGameplayScene = 2;
}

void AsynchLoading::awake() {
    SelectedLevel = gw::settings().getInt(kLevelNo, kLevelNoDefault);
    std::vector<gw::Image*> images;
    object().getComponentsInChildren<gw::Image>(images, true);
    // With several fillable images the last one found wins; with none the handle stays empty and
    // load() just waits.
    for (gw::Image* image : images)
        if (image->fillMethod() != gw::FillMethod::None) progressBar_ = image;
}

void AsynchLoading::start() { startRoutine(load(), "load"); }

gw::Routine AsynchLoading::load() {
    gw::Engine& e = engine();
    e.loadSceneInBackground(kGameplayScene);
    // The engine switches scenes itself once the load is done; this object ends with the menu.
    while (!e.backgroundLoad().done) {
        if (gw::Image* bar = progressBar_.get()) bar->setFillAmount(e.backgroundLoad().progress);
        co_await gw::NextFrame{};
    }
}

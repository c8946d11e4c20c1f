#pragma once
// The front end's test scenes: the real start and menu scenes in build order, and a small gameplay
// scene that only records that it was built, so tests see which scene a load brought up.
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace gw::test {

class FrontendFixture : public EngineFixture {
  protected:
    FrontendFixture();

    // Loads scene `index` of the test build list and runs its first frame.
    void open(int index);
    SettingsStore& store() { return settings(); }
    // Any object of the current scenes by name, inactive ones too; fails the test when missing.
    Object& object(std::string_view name);
    template <class T> T& component(std::string_view name) { return require(object(name).getComponent<T>()); }
    // The console's two presses; false when the button could not be pressed.
    bool press(std::string_view handler);
    bool click(std::string_view objectName);
    float scaleOf(std::string_view name) { return object(name).transform().localScale().x; }
    int gameplayBuilds = 0;
};

} // namespace gw::test

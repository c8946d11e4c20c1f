#pragma once
// Small builders for the menu scenes' widgets: every widget is an object with a RectLayout placed in
// its parent's rectangle (1280 x 720 canvas pixels at the root), so the window build can draw it.
#include <string>
#include <string_view>

#include "platform/math/Vector.h"

namespace gw {
class Behaviour;
class Button;
class Image;
class Object;
class Scene;
class Text;
} // namespace gw

namespace gw::scenes {

// The rectangle of a widget: `size` in pixels, its centre `at` pixels from the parent's top-left
// corner. A size of {0, 0} with `fill` stretches over the whole parent.
struct Place {
    Vec2 at{0, 0};
    Vec2 size{0, 0};
    bool fill = false;
};
inline Place fillParent() { return {{0, 0}, {0, 0}, true}; }

Object& makeCanvas(Scene& scene, std::string name, int sortOrder = 0);
// An empty laid-out object (a panel without a background of its own).
Object& makeNode(Scene& scene, Object& parent, std::string name, Place place);
Image& makeImage(Scene& scene, Object& parent, std::string name, Place place, Color color,
                 std::string sprite = {});
Text& makeText(Scene& scene, Object& parent, std::string name, Place place, std::string text,
               int fontSize = 24, Color color = {1, 1, 1, 1});
// The image shows `sprite` as an icon: in its own colours and proportions, centred.
void showIcon(Image& image, std::string sprite);
// A button with a background image (the button face) and a centred caption; bound to `handler` on `target`
// when given.
Button& makeButton(Scene& scene, Object& parent, std::string name, Place place, std::string caption,
                   Behaviour* target = nullptr, std::string handler = {});

} // namespace gw::scenes

/*
 * Builds the menu scenes' objects: a root canvas, and below it nodes, images, texts and buttons.
 * All but the canvas go through one shared step, laidOut, which creates the child and gives it its
 * rectangle. The image, text and button builders then add their component and return a reference
 * to it, while the canvas and node builders return the object itself. A scene makes its canvas
 * first, since the other builders need a parent.
 */
#include "scenes/MenuWidgets.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"

namespace gw::scenes {

namespace {
const Color kButtonColor{0.18f, 0.32f, 0.52f, 1};

Object& laidOut(Scene& scene, Object& parent, std::string name, Place place) {
    Object& o = scene.createObject(std::move(name), parent);
    RectLayout& rect = o.addComponent<RectLayout>();
    if (place.fill) {
        rect.stretch();
    } else {
        // Both anchors sit on the parent's top-left corner, so the position counts from there:
        // size {240, 72} at {780, 560} covers x 660 to 900 and y 524 to 596.
        rect.setAnchors({0, 0}, {0, 0});
        rect.setAnchoredPosition(place.at);
        rect.setSize(place.size);
    }
    return o;
}
} // namespace

Object& makeCanvas(Scene& scene, std::string name, int sortOrder) {
    Object& o = scene.createObject(std::move(name));
    o.addComponent<Canvas>().setSortOrder(sortOrder);
    return o;
}

Object& makeNode(Scene& scene, Object& parent, std::string name, Place place) {
    return laidOut(scene, parent, std::move(name), place);
}

Image& makeImage(Scene& scene, Object& parent, std::string name, Place place, Color color,
                 std::string sprite) {
    Image& image = laidOut(scene, parent, std::move(name), place).addComponent<Image>();
    image.setColor(color);
    image.setSprite(std::move(sprite));
    return image;
}

Text& makeText(Scene& scene, Object& parent, std::string name, Place place, std::string text, int fontSize,
               Color color) {
    Text& t = laidOut(scene, parent, std::move(name), place).addComponent<Text>();
    t.setText(std::move(text));
    t.setFontSize(fontSize);
    t.setColor(color);
    t.setAlignment(TextAlignment::Center);
    return t;
}

void showIcon(Image& image, std::string sprite) {
    image.setSprite(std::move(sprite));
    // White replaces whatever tint makeImage set, so the sprite's colours come through unchanged.
    image.setColor({1, 1, 1, 1});
    image.setPreserveAspect(true);
}

Button& makeButton(Scene& scene, Object& parent, std::string name, Place place, std::string caption,
                   Behaviour* target, std::string handler) {
    Object& o = laidOut(scene, parent, std::move(name), place);
    Image& face = o.addComponent<Image>();
    face.setColor(kButtonColor);
    face.setSprite("button");
    Button& button = o.addComponent<Button>();
    // Without a target the handler name is ignored and no click is bound here.
    if (target) button.bindOnClick(*target, std::move(handler));
    // The parameter was moved from above, so the name is read back from the object: "QuitButton"
    // gets a child "QuitButtonCaption".
    if (!caption.empty()) makeText(scene, o, o.name() + "Caption", fillParent(), std::move(caption), 22);
    return button;
}

} // namespace gw::scenes

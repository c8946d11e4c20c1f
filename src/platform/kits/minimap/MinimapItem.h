#pragma once
// A marker on the minimap for the object it sits on. Hidden markers, and markers on inactive objects
// or disabled ones, are not drawn. The player's marker is the map's centre.
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Vector.h"

namespace gw {

enum class MinimapItemKind { Player, Enemy, Companion, Civilian, Objective, Custom };

// Every kind of person has its own outline, so sides read apart without telling colours apart:
// the player an arrow along its heading, companions a disc, enemies a triangle, civilians a ring,
// objectives a diamond, custom markers (cars, doors) a square.
enum class MinimapShape { Arrow, Disc, Triangle, Ring, Diamond, Square };
MinimapShape defaultShape(MinimapItemKind kind);

class MinimapItem : public Component {
  public:
    explicit MinimapItem(MinimapItemKind kind = MinimapItemKind::Custom);
    const char* typeName() const override { return "MinimapItem"; }

    MinimapItemKind kind() const { return kind_; }
    void setKind(MinimapItemKind kind) { kind_ = kind; }
    // What a custom marker stands for, for the window build's icon choice ("car", "door").
    const std::string& customKind() const { return customKind_; }
    void setCustomKind(std::string name) { customKind_ = std::move(name); }

    // The colour under the default palette; the other palettes colour by kind (see MinimapSystem).
    Color iconColor() const { return color_; }
    void setIconColor(Color color) { color_ = color; }
    MinimapShape shape() const { return shape_; }
    void setShape(MinimapShape shape) { shape_ = shape; }

    void hide() { hidden_ = true; }
    void show() { hidden_ = false; }
    bool isHidden() const { return hidden_; }
    // Beyond the map's edge: pinned to the border (so the way to an objective shows) instead of left
    // out. On by default for objectives only.
    bool keepsAtEdge() const { return keepAtEdge_; }
    void setKeepsAtEdge(bool keep) { keepAtEdge_ = keep; }

    // Not hidden, enabled and on an active object.
    bool isShown() const { return !hidden_ && isActiveAndEnabled(); }

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    MinimapItemKind kind_;
    std::string customKind_;
    Color color_;
    MinimapShape shape_;
    bool hidden_ = false;
    bool keepAtEdge_;
};

} // namespace gw

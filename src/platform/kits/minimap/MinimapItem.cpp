/*
 * Gives a marker its starting look from its kind and keeps it listed with MinimapSystem from awake
 * to onDestroy. The system's list holds bare pointers, so leaving it on destruction is what keeps
 * that list valid.
 */
#include "platform/kits/minimap/MinimapItem.h"

#include "platform/core/Engine.h"
#include "platform/kits/minimap/MinimapSystem.h"

namespace gw {

namespace {

Color defaultColor(MinimapItemKind kind) {
    switch (kind) {
    case MinimapItemKind::Player:
        return {1, 1, 1, 1};
    case MinimapItemKind::Enemy:
        return {0.9f, 0.15f, 0.1f, 1};
    case MinimapItemKind::Companion:
        return {0.2f, 0.5f, 1, 1};
    case MinimapItemKind::Civilian:
        return {0.6f, 0.6f, 0.6f, 1};
    case MinimapItemKind::Objective:
        return {1, 0.85f, 0.1f, 1};
    case MinimapItemKind::Custom:
        break;
    }
    // Custom breaks out of the switch to this green.
    return {0.2f, 0.9f, 0.3f, 1};
}

} // namespace

MinimapShape defaultShape(MinimapItemKind kind) {
    switch (kind) {
    case MinimapItemKind::Player:
        return MinimapShape::Arrow;
    case MinimapItemKind::Enemy:
        return MinimapShape::Triangle;
    case MinimapItemKind::Companion:
        return MinimapShape::Disc;
    case MinimapItemKind::Civilian:
        return MinimapShape::Ring;
    case MinimapItemKind::Objective:
        return MinimapShape::Diamond;
    case MinimapItemKind::Custom:
        break;
    }
    return MinimapShape::Square;
}

// The kind is read for these defaults only here: a later setKind leaves colour, shape and edge
// pinning as they were.
MinimapItem::MinimapItem(MinimapItemKind kind)
    : kind_(kind), color_(defaultColor(kind)), shape_(defaultShape(kind)),
      keepAtEdge_(kind == MinimapItemKind::Objective) {}

void MinimapItem::awake() { engine().system<MinimapSystem>().add(*this); }

// The lookup may find no system, and then there is no list to leave.
void MinimapItem::onDestroy() {
    if (auto* minimap = engine().findSystem<MinimapSystem>()) minimap->remove(*this);
}

} // namespace gw

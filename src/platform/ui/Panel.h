#pragma once
// Panels: objects that cover part of the screen (pause, level end, settings ...). Showing and hiding one
// through here traces it ("panel shown" / "panel hidden" with the object's name), so a run's trace tells
// what the player was looking at.
namespace gw {

class Object;

// Sets the panel's own active flag; traces only when the flag changes.
void setPanelShown(Object& panel, bool shown);

} // namespace gw

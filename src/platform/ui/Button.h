#pragma once
// A button. Pressing it calls its bound handler (a method the target behaviour registered with
// exposeCall, called by name) and then its extra listeners, in the order they were added. Only a
// shown, interactable button can be pressed: the window build's pointer, the console's
// `button`/`click` and the bot all go through press().
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/ui/UiWidget.h"

namespace gw {

class Button : public UiWidget {
  public:
    using ListenerId = int;

    const char* typeName() const override { return "Button"; }

    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable) { interactable_ = interactable; }
    // While a button that needs the pointer can be pressed, the window build frees the cursor from mouse
    // look so it can be clicked (a panel's buttons). On by default; off for buttons that stay on screen
    // during play (a pause button), which keys reach instead.
    bool needsPointer() const { return needsPointer_; }
    void setNeedsPointer(bool needs) { needsPointer_ = needs; }
    // A panel's way back (Resume on a pause panel, No on a prompt): the back key presses it.
    bool isCancel() const { return cancel_; }
    void setCancel(bool cancel) { cancel_ = cancel; }

    // The scene's binding: `method` on `target`, checked when pressed (the target may register its
    // calls after the binding is made).
    void bindOnClick(Behaviour& target, std::string method);
    // A handler that takes its argument from the scene (a level button passing itself, a promotion
    // button its link): `call` runs in place of the call by name, and only while `target` lives, so
    // it may hold plain references to the target and to this button.
    void bindOnClick(Behaviour& target, std::string method, std::function<void()> call);
    void unbindOnClick();
    // The bound method's name; empty when unbound.
    const std::string& handler() const { return handler_; }
    Behaviour* handlerTarget() const { return target_.get(); }

    // Listeners for platform use (tests, tools). Adding or removing during a press takes effect from
    // the next press.
    ListenerId addListener(std::function<void()> listener);
    void removeListener(ListenerId id);

    // Shown and interactable.
    bool canPress() const { return interactable_ && isShown(); }
    // Runs the click when the button can be pressed; false (and nothing runs) otherwise. Each call is
    // guarded: a missing reference ends only that call, with an error line. A bound handler whose
    // target is gone or whose method is not registered gives an error line too.
    bool press();

  private:
    struct Listener {
        ListenerId id;
        std::function<void()> call;
    };
    bool interactable_ = true;
    bool needsPointer_ = true;
    bool cancel_ = false;
    Handle<Behaviour> target_;
    std::string handler_;
    std::function<void()> boundCall_; ///< empty: call `handler_` by name
    std::vector<Listener> listeners_;
    ListenerId nextListener_ = 1;
};

} // namespace gw

/*
 * Keeps one bound handler and a list of numbered listeners, and runs them from press(). The
 * binding is three fields that are set and cleared together: the target's handle, the method name
 * and an optional call. press() runs copies of the callables, so what they do may change the
 * button while it runs.
 */
#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

namespace gw {

void Button::bindOnClick(Behaviour& target, std::string method) {
    // The empty call makes press() go by name, and also drops a call left by an earlier binding.
    bindOnClick(target, std::move(method), {});
}

void Button::bindOnClick(Behaviour& target, std::string method, std::function<void()> call) {
    target_ = Handle<Behaviour>(target);
    handler_ = std::move(method);
    boundCall_ = std::move(call);
}

void Button::unbindOnClick() {
    target_.reset();
    handler_.clear();
    boundCall_ = nullptr;
}

Button::ListenerId Button::addListener(std::function<void()> listener) {
    listeners_.push_back({nextListener_, std::move(listener)});
    // Ids count up and are not reused, so removing an old id can't hit a newer listener.
    return nextListener_++;
}

void Button::removeListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

bool Button::press() {
    if (!canPress()) return false;
    if (Trace::on()) Trace::event("button pressed", {{"handler", handler_}, {"button", name()}});
    Engine& e = engine();
    // The name alone decides whether there is a binding: a call bound with an empty name does not
    // run.
    if (!handler_.empty()) {
        if (Behaviour* target = target_.get(); !target || target->isDestroyed()) {
            Log::error("Button '" + name() + "': the target of handler '" + handler_ + "' is gone");
        } else {
            // A copy: the handler may rebind this button.
            const std::function<void()> call = boundCall_;
            e.guarded(target, "onClick", [&] {
                if (call)
                    call();
                else if (!target->callByName(handler_))
                    Log::error("Button '" + name() + "': " + target->name() + " has no handler '" + handler_ +
                               "'");
            });
        }
    }
    // Copies, so a listener may add or remove listeners (or rebind) without disturbing this press.
    const std::vector<Listener> listeners = listeners_;
    for (const Listener& l : listeners)
        e.guarded(this, "onClick", l.call);
    // True means the click was run, not that it succeeded: a target that is gone still gives true.
    return true;
}

} // namespace gw

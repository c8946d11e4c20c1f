#pragma once
// The animation controller on an object: plays a shared AnimationGraph with this object's own
// parameter values (one layer, layer 0). Each frame the AnimationSystem advances it by game time
// after the per-frame calls and routines; a state's timed event sends its method name to the object
// (every behaviour that exposes that call). Disabled, or on an inactive object, it stands still:
// no time passes and no event fires; parameters can still be set and read.
#include <memory>
#include <string_view>

#include "platform/anim/AnimationStateMachine.h"
#include "platform/core/Component.h"

namespace gw {

class AnimationController : public Component {
  public:
    AnimationController();
    explicit AnimationController(std::shared_ptr<const AnimationGraph> graph);

    const char* typeName() const override { return "AnimationController"; }

    // Starts the graph's entry state with default parameters.
    void setGraph(std::shared_ptr<const AnimationGraph> graph) { machine_.setGraph(std::move(graph)); }
    const std::shared_ptr<const AnimationGraph>& graph() const { return machine_.graph(); }

    void setInteger(std::string_view name, int value) { machine_.setInteger(name, value); }
    int getInteger(std::string_view name) const { return machine_.getInteger(name); }
    void setFloat(std::string_view name, float value) { machine_.setFloat(name, value); }
    float getFloat(std::string_view name) const { return machine_.getFloat(name); }
    void setBool(std::string_view name, bool value) { machine_.setBool(name, value); }
    bool getBool(std::string_view name) const { return machine_.getBool(name); }
    void setTrigger(std::string_view name) { machine_.setTrigger(name); }
    void resetTrigger(std::string_view name) { machine_.resetTrigger(name); }

    std::string_view currentStateName() const { return machine_.currentStateName(); }
    float normalizedTime() const { return machine_.normalizedTime(); }
    bool isInState(std::string_view name) const { return machine_.isInState(name); }

    // What AnimationSystem calls each frame.
    void advance(float dt);

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    void dispatch(const std::string& method);

    AnimationStateMachine machine_;
    AnimationStateMachine::EventCallback onEvent_;
};

} // namespace gw

/*
 * Shows the state of the NPC brains in two ways: a JSON snapshot made on request and a label
 * overlay refilled every frame. The two command handlers only check their arguments, then call
 * npcBrains() or showNpcDebug(). The snapshot just reads the brains, while the overlay also writes
 * drawDebugGizmos: showNpcDebug() sets it on the brains it finds, and npcLabels(), once installed
 * as the label source, sets it again on each refill.
 */
#include "npc/NpcInspector.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "npc/AI.h"
#include "npc/AICore.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/DebugLabels.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace {

nlohmann::json vec(gw::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// The order of the tests decides. A brain that is not an AI, or an AI with IsCivilion set, is a
// civilian whatever its other switches; one with both followOnUse and huntPlayer set is a
// companion.
const char* kindOf(const AICore& brain) {
    const AI* soldier = dynamic_cast<const AI*>(&brain);
    if (!soldier || soldier->IsCivilion) return "civilian";
    if (brain.followOnUse) return "companion";
    if (brain.huntPlayer) return "hunter";
    return "soldier";
}

// Over the head of a standing soldier.
constexpr float kLabelHeight = 2.2f;

void npcLabels(gw::DebugLabels& out) {
    // Kept between frames: the overlay refills every frame.
    static std::vector<AICore*> brains;
    static std::string text;
    brains.clear();
    gw::Engine::current().findObjectsOfType<AICore>(brains);
    for (AICore* brain : brains) {
        brain->drawDebugGizmos = true; // brains spawned since the overlay went on draw too
        const gw::Object* target = brain->target.get();
        // Without a target the label ends after the routine name, as in "name: Patrol".
        text.assign(brain->object().name()).append(": ").append(brain->currentRoutine());
        if (target) text.append(" -> ").append(target->name());
        const gw::Color color = brain->targetVisible ? gw::Color{1, 0.2f, 0.2f, 1} : gw::Color{1, 1, 1, 1};
        out.add(brain->transform().position() + gw::Vec3{0, kLabelHeight, 0}, text, color);
    }
}

} // namespace

std::string npcBrains() {
    std::vector<AICore*> brains;
    gw::Engine::current().findObjectsOfType<AICore>(brains, true);
    nlohmann::json list = nlohmann::json::array();
    for (const AICore* brain : brains) {
        const gw::Object* target = brain->target.get();
        const gw::AnimationController* animator = brain->AnimatorComponent.get();
        const gw::NavAgent* agent = brain->agent.get();
        const gw::NpcDamage* damage = brain->CharacterDamageComponent.get();
        // The clip the body shows and how long it has played (what the state calls for when nothing
        // draws it, as headless).
        const auto* body = brain->object().getComponentInChildren<gw::SkinnedMeshRenderer>(true);
        // The default clip stands in for a missing body, so the empty-name test on the gesture
        // below covers both no body and no gesture.
        const gw::PlayingClip clip = body ? body->playing() : gw::PlayingClip{};
        const gw::PlayingClip gesture = body ? body->gesture() : gw::PlayingClip{};
        // Rounds to hundredths: 1.237 becomes 123.7, then 124, then 1.24.
        const auto seconds = [](float t) { return std::round(t * 100) / 100; };
        // Braces holding only pairs that start with a string make a JSON object. A default
        // nlohmann::json() prints as null, and wrapping the other arm gives both arms of a
        // conditional the same type. Without an agent, speed is 0 rather than null.
        list.push_back(
            {{"name", brain->object().name()},
             {"kind", kindOf(*brain)},
             {"faction", brain->factionNum},
             {"position", vec(brain->transform().position())},
             {"root", brain->rootRoutine()},
             {"routine", brain->currentRoutine()},
             {"target", target ? nlohmann::json(target->name()) : nlohmann::json()},
             {"targetVisible", brain->targetVisible},
             {"heardPlayer", brain->heardPlayer},
             {"heardTarget", brain->heardTarget},
             {"AnimState", animator ? nlohmann::json(animator->getInteger("AnimState")) : nlohmann::json()},
             {"clip", body ? nlohmann::json(std::string(clip.clip)) : nlohmann::json()},
             {"clipTime", body ? nlohmann::json(seconds(clip.time)) : nlohmann::json()},
             {"gesture", gesture.clip.empty() ? nlohmann::json() : nlohmann::json(std::string(gesture.clip))},
             {"gestureTime", gesture.clip.empty() ? nlohmann::json() : nlohmann::json(seconds(gesture.time))},
             {"destination", agent ? vec(agent->destination()) : nlohmann::json()},
             {"speed", agent ? agent->speed() : 0.0f},
             {"hitPoints", damage ? nlohmann::json(damage->hitPoints) : nlohmann::json()}});
    }
    // With no brains this is {"npcs":[]}, since the list starts as an array and not as null.
    return nlohmann::json{{"npcs", std::move(list)}}.dump();
}

// The comma expression sets the error and returns false, leaving `out` untouched.
bool npcsCommand(const std::vector<std::string>& args, std::string& out, std::string& error) {
    if (!args.empty()) return error = "takes no arguments", false;
    out = npcBrains();
    return true;
}

void showNpcDebug(bool on) {
    gw::DebugLabels& labels = gw::debugLabels();
    // Switching off has to remove the source as well as clear the flags below: npcLabels() would
    // turn drawDebugGizmos back on at its next refill.
    labels.setSource(on ? gw::DebugLabels::Source(npcLabels) : gw::DebugLabels::Source());
    labels.setShown(on);
    // At once, so this frame's late calls already draw; brains spawned later are switched by the labels.
    std::vector<AICore*> brains;
    gw::Engine::current().findObjectsOfType<AICore>(brains, true);
    for (AICore* brain : brains)
        brain->drawDebugGizmos = on;
}

bool debugCommand(const std::vector<std::string>& args, std::string&, std::string& error) {
    // The size is tested first, so args[0] and args[1] are read only when both exist.
    if (args.size() != 2 || args[0] != "npcs" || (args[1] != "on" && args[1] != "off"))
        return error = "needs npcs on|off", false;
    showNpcDebug(args[1] == "on");
    return true;
}

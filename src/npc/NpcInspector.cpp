#include "npc/NpcInspector.h"

#include "npc/AI.h"
#include "npc/AICore.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/nav/NavAgent.h"

namespace {

nlohmann::json vec(gw::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

const char* kindOf(const AICore& brain) {
    const AI* soldier = dynamic_cast<const AI*>(&brain);
    if (!soldier || soldier->IsCivilion) return "civilian";
    if (brain.followOnUse) return "companion";
    if (brain.huntPlayer) return "hunter";
    return "soldier";
}

} // namespace

nlohmann::json npcBrains() {
    std::vector<AICore*> brains;
    gw::Engine::current().findObjectsOfType<AICore>(brains, true);
    nlohmann::json list = nlohmann::json::array();
    for (const AICore* brain : brains) {
        const gw::Object* target = brain->target.get();
        const gw::AnimationController* animator = brain->AnimatorComponent.get();
        const gw::NavAgent* agent = brain->agent.get();
        const gw::NpcDamage* damage = brain->CharacterDamageComponent.get();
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
             {"destination", agent ? vec(agent->destination()) : nlohmann::json()},
             {"speed", agent ? agent->speed() : 0.0f},
             {"hitPoints", damage ? nlohmann::json(damage->hitPoints) : nlohmann::json()}});
    }
    return {{"npcs", std::move(list)}};
}

bool npcsCommand(const std::vector<std::string>& args, std::string& out, std::string& error) {
    if (!args.empty()) return error = "takes no arguments", false;
    out = npcBrains().dump();
    return true;
}

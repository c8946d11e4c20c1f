/*
 * Builds the console's status object and carries out its kill command. levelStatus reads three
 * singletons through their handles and checks each separately, so a missing one costs only its own
 * fields. killCommand finds its targets by tag or by name and passes them to the local kill
 * helper, which goes through the damage component rather than removing the object.
 */
#include "level/LevelStatus.h"

#include <nlohmann/json.hpp>

#include "common/ProgressKeys.h"
#include "level/GamePlayUI.h"
#include "level/GamePlaymanager.h"
#include "level/LevelsManager.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/Damageable.h"
#include "platform/store/SettingsSystem.h"

std::string levelStatus() {
    nlohmann::json j;
    j["levelno"] = gw::settings().getInt(kLevelNo, kLevelNoDefault);
    // Written as null first so that the keys exist even when a singleton below is unset; panels
    // becomes an empty array instead.
    j["clock"] = nullptr;
    j["clockRunning"] = nullptr;
    j["kills"] = nullptr;
    j["quota"] = nullptr;
    j["player"] = nullptr;
    if (GamePlaymanager* manager = GamePlaymanager::_instance.get()) {
        if (gw::Text* clock = manager->Timer.get()) j["clock"] = clock->text();
        j["clockRunning"] = manager->isStopTime;
        if (gw::Object* character = manager->character.get()) {
            gw::Vec3 p = character->transform().position();
            j["player"] = {p.x, p.y, p.z};
        }
    }
    if (LevelsManager* loader = LevelsManager::_instance.get()) {
        j["kills"] = loader->enemyDeathCounter;
        j["quota"] = loader->enemyLimit;
    }
    nlohmann::json panels = nlohmann::json::array();
    if (GamePlayUI* hud = GamePlayUI::_instance.get()) {
        for (const gw::Handle<gw::Object>* panel :
             {&hud->timerPanal, &hud->successPanel, &hud->failPanel, &hud->pausePanel, &hud->objectivPanel,
              &hud->rateUsPanel, &hud->tutorialPanal})
            if (gw::Object* o = panel->get(); o && o->activeInHierarchy()) panels.push_back(o->name());
    }
    j["panels"] = std::move(panels);
    return j.dump();
}

namespace {

gw::Damageable* damageOf(gw::Object& object) { return object.getComponentInParent<gw::Damageable>(); }

bool kill(gw::Object& object, std::string& error) {
    gw::Damageable* target = damageOf(object);
    // The comma operator stores the message first and then yields false as the returned value.
    if (!target) return error = "'" + object.name() + "' has no damage component", false;
    if (target->isDead()) return error = "'" + object.name() + "' is already dead", false;
    // The damage equals what is left: a target with 35 hit points takes 35.
    target->applyDamage(target->currentHitPoints(), object.transform().position(), nullptr,
                        gw::DamageKind::Cheat);
    return true;
}

} // namespace

bool killCommand(const std::vector<std::string>& args, std::string& out, std::string& error) {
    gw::Engine& engine = gw::Engine::current();
    if (args.size() == 2 && args[0] == "enemies") {
        long long wanted = 0;
        if (!gw::parseIntArg(args[1], 1, 1000000, wanted, error)) return false;
        std::vector<gw::Object*> enemies;
        engine.findAllWithTag("Enemy", enemies);
        nlohmann::json killed = nlohmann::json::array();
        std::string ignored;
        for (gw::Object* enemy : enemies) {
            // Counts kills, not objects visited, so the dead use up none of the quota: with N = 2
            // and one corpse listed first, the second and third objects are hit.
            if (static_cast<long long>(killed.size()) == wanted) break;
            gw::Damageable* target = damageOf(*enemy);
            if (target && !target->isDead() && kill(*enemy, ignored)) killed.push_back(enemy->name());
        }
        // Fewer kills than asked for still succeeds; only zero is an error.
        if (killed.empty()) return error = "no living enemy to kill", false;
        out = nlohmann::json{{"killed", std::move(killed)}}.dump();
        return true;
    }
    // A lone "enemies" has one argument, so it passes this check and is looked up as an object
    // name.
    if (args.size() != 1 || args[0].empty()) return error = "needs OBJECT, or 'enemies N'", false;
    gw::Object* object = engine.find(args[0]);
    if (!object) return error = "no active object named '" + args[0] + "'", false;
    if (!kill(*object, error)) return false;
    out = nlohmann::json{{"killed", nlohmann::json::array({object->name()})}}.dump();
    return true;
}

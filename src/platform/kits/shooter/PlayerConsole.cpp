/*
 * Turns console words into player input, view changes and a state report. Handlers check their
 * arguments first, through argCount, onOff and parseFloatArg, and only then touch the engine, so a
 * refused command leaves the game as it was. Movement, stance, aim and fire go through Input
 * rather than the player object, while look, god and player find their component in the scene and
 * fail with a message when it is absent.
 */
#include "platform/kits/shooter/PlayerConsole.h"

#include <cstdio>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/PlayerAiming.h"
#include "platform/kits/shooter/PlayerCameraLink.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"

namespace gw {

namespace {

// Demands exactly n arguments and writes the usage text to error only on a mismatch, so callers
// can chain it with || before reading args[0].
bool argCount(const PlayerConsoleArgs& args, std::size_t n, const char* usage, std::string& error) {
    if (args.size() == n) return true;
    error = std::string("usage: ") + usage;
    return false;
}

// Accepts only the lower-case words; on failure value is left as it was, which is why callers must
// return before using it.
bool onOff(const std::string& word, bool& value, std::string& error) {
    if (word == "on" || word == "off") {
        value = word == "on";
        return true;
    }
    error = "expected on or off, got '" + word + "'";
    return false;
}

ShooterPlayer* findPlayer(std::string& error) {
    ShooterPlayer* p = Engine::current().findObjectOfType<ShooterPlayer>();
    if (!p) error = "no player in the scene";
    return p;
}

// The name serves both as the usage text and as the control that is tapped, so it must match the
// input name exactly.
bool tapCommand(const PlayerConsoleArgs& args, const char* name, std::string& error) {
    if (!argCount(args, 0, name, error)) return false;
    Engine::current().input().tap(name);
    return true;
}

} // namespace

bool playerMoveCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    double x, y;
    // Both numbers are parsed before either axis is set, so a bad Y does not leave a new X behind.
    if (!argCount(args, 2, "move X Y", error) || !parseFloatArg(args[0], -1, 1, x, error) ||
        !parseFloatArg(args[1], -1, 1, y, error))
        return false;
    Input& in = Engine::current().input();
    in.setAxis("Horizontal", static_cast<float>(x));
    in.setAxis("Vertical", static_cast<float>(y));
    return true;
}

bool playerLookCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    double yaw, pitch;
    if (!argCount(args, 2, "look YAW PITCH", error) || !parseFloatArg(args[0], -3600, 3600, yaw, error) ||
        !parseFloatArg(args[1], -85, 85, pitch, error))
        return false;
    PlayerLook* look = Engine::current().findObjectOfType<PlayerLook>();
    if (!look) {
        error = "no player look in the scene";
        return false;
    }
    look->lookAt(static_cast<float>(yaw), static_cast<float>(pitch));
    return true;
}

bool playerFireCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    return tapCommand(args, "fire", error);
}
bool playerUseCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    return tapCommand(args, "use", error);
}
bool playerCrouchCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    return tapCommand(args, "crouch", error);
}
bool playerProneCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    return tapCommand(args, "prone", error);
}
bool playerJumpCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    return tapCommand(args, "jump", error);
}

bool playerAimCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    bool on;
    if (!argCount(args, 1, "aim on|off", error) || !onOff(args[0], on, error)) return false;
    Input& in = Engine::current().input();
    // press holds the control until a release, unlike the single tap used for fire or jump.
    if (on)
        in.press("aim");
    else
        in.release("aim");
    return true;
}

bool playerSprintCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    Input& in = Engine::current().input();
    // Starts as the opposite of the present state, which is what a bare "sprint" uses; an argument
    // overwrites it through onOff.
    bool on = !in.keyHeld("sprint");
    if (args.size() > 1 || (args.size() == 1 && !onOff(args[0], on, error))) {
        // onOff has already explained a bad word, so the usage text is only for too many
        // arguments. This relies on error being empty on entry.
        if (error.empty()) error = "usage: sprint [on|off]";
        return false;
    }
    if (on)
        in.press("sprint");
    else
        in.release("sprint");
    return true;
}

bool playerLeanCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    double lean;
    if (!argCount(args, 1, "lean L", error) || !parseFloatArg(args[0], -1, 1, lean, error)) return false;
    Engine::current().input().setAxis("Lean", static_cast<float>(lean));
    return true;
}

bool playerGodCommand(const PlayerConsoleArgs& args, std::string&, std::string& error) {
    bool on;
    if (!argCount(args, 1, "god on|off", error) || !onOff(args[0], on, error)) return false;
    // Looked up after the argument checks, so a mistyped command reports its usage even when there
    // is no player.
    ShooterPlayer* p = findPlayer(error);
    if (!p) return false;
    p->invulnerable = on;
    return true;
}

bool playerInspectCommand(const PlayerConsoleArgs& args, std::string& out, std::string& error) {
    if (!argCount(args, 0, "player", error)) return false;
    const ShooterPlayer* p = findPlayer(error);
    if (!p) return false;
    const PlayerWalker* w = p->walker();
    // Inventory, weapon, walker, aiming and camera may each be absent; the report then falls back
    // to slot -1, zeros, false, an empty name or "standing" instead of failing.
    const WeaponInventory* inv = p->inventory();
    const Weapon* weapon = inv ? inv->currentWeapon.get() : nullptr;
    const PlayerAiming* aiming = p->object().getComponent<PlayerAiming>();
    const Object* cam = p->cameraObj.get();
    const PlayerCameraLink* link = cam ? cam->getComponent<PlayerCameraLink>() : nullptr;
    const Vec3 pos = p->transform().position();
    // Prone is tested first, so it wins if both flags are set.
    const char* stance = !w ? "standing" : w->prone ? "prone" : w->crouched ? "crouched" : "standing";

    std::string owned = "[";
    // The string holds just the bracket at first, so a comma is added only from the second number
    // on: owning slots 0 and 2 gives [0,2].
    if (inv)
        for (int i = 0; i < static_cast<int>(inv->weaponOrder.size()); ++i)
            if (inv->ownsSlot(i)) owned += (owned.size() > 1 ? "," : "") + std::to_string(i);
    owned += "]";
    std::string name = weapon ? weapon->displayName : "";
    std::string quoted;
    // Puts a backslash before quotes and backslashes, since either one in a weapon's name would
    // otherwise break the JSON string.
    for (char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    // snprintf writes no more than this size, terminator included, so the whole line must fit in
    // 511 characters; keep that in mind when adding fields.
    char buf[512];
    // Arguments are matched to the format by position alone, so a new field needs its value at the
    // same place in the list. The owned list goes in unquoted because it is already a JSON array.
    std::snprintf(
        buf, sizeof buf,
        "{\"position\":[%.3f,%.3f,%.3f],\"stance\":\"%s\",\"hitPoints\":%.1f,\"dead\":%s,\"god\":%s,"
        "\"weapon\":\"%s\",\"slot\":%d,\"owned\":%s,\"ammo\":{\"magazine\":%d,\"reserve\":%d},"
        "\"aiming\":%s,\"thirdPerson\":%s,\"fieldOfView\":%.1f}",
        pos.x, pos.y, pos.z, stance, p->hitPoints, p->dead ? "true" : "false",
        p->invulnerable ? "true" : "false", quoted.c_str(), inv ? inv->currentSlot : -1, owned.c_str(),
        weapon ? weapon->bulletsLeft : 0, weapon ? weapon->ammo : 0, p->zoomed ? "true" : "false",
        link && link->thirdPersonView() ? "true" : "false", aiming ? aiming->fieldOfView : 0.0f);
    out = buf;
    return true;
}

} // namespace gw

// The player's five weapons as rigid models (grip at the origin, barrel along +Z, top up +Y, metres), each
// with its `grip` and `muzzle` sockets, and the arms seen in first person: forearms and gloved hands on a
// rig of their own, with the clips that hold, fire, reload and draw each weapon.
#include <algorithm>
#include <cmath>
#include <functional>

#include "AssetFamilies.h"
#include "FigureMesh.h"
#include "GltfWriter.h"

namespace assetgen {

using gw::Quat;
using gw::Vec3;

namespace {

constexpr Rgb kMetal = rgb(62, 64, 70);
constexpr Rgb kBlack = rgb(34, 34, 38);
constexpr Rgb kWood = rgb(112, 72, 40);
constexpr Rgb kOlive = rgb(84, 90, 58);
constexpr Rgb kSand = rgb(150, 128, 92);

// Everything on the weapon's one bone.
const Skin kRigid = rigid(0);

struct WeaponDef {
    const char* key; ///< file name, and the arms' clip prefix
    std::function<void(Figure&)> build;
    Vec3 muzzle;  ///< the barrel's end
    Vec3 support; ///< where the left hand holds it
    float kick;   ///< how hard a shot throws the hands back (1 a rifle's)
    float fireLength, reloadLength, drawLength;
};

// Along the barrel: a tube of `sides` from z0 to z1 at height y.
void tube(Figure& f, float y, float z0, float z1, float r, Rgb c, int sides = 8) {
    f.prism({0, y, z0}, {0, y, z1}, r, r, r, r, c, kRigid, kRigid, sides);
}

// A handle hanging from `top` to `bottom` (a pistol grip, a magazine), `w` wide and `d` deep.
void handle(Figure& f, Vec3 top, Vec3 bottom, float w, float d, Rgb c) {
    f.prism(top, bottom, w, d, w, d * 0.92f, c, kRigid, kRigid, 4);
}

void pistol(Figure& f) {
    f.box({0, 0.046f, 0.07f}, {0.017f, 0.018f, 0.1f}, kBlack, kRigid);    // slide
    f.box({0, 0.046f, 0.0f}, {0.0175f, 0.012f, 0.012f}, kMetal, kRigid);  // serrations
    f.box({0, 0.016f, 0.065f}, {0.015f, 0.013f, 0.085f}, kMetal, kRigid); // frame
    tube(f, 0.046f, 0.17f, 0.18f, 0.007f, kMetal, 6);                     // barrel's mouth
    f.box({0, 0.068f, 0.155f}, {0.003f, 0.005f, 0.004f}, kMetal, kRigid); // front sight
    f.box({0, 0.068f, -0.022f}, {0.01f, 0.005f, 0.004f}, kMetal, kRigid); // rear sight
    handle(f, {0, 0.012f, -0.004f}, {0, -0.085f, -0.03f}, 0.02f, 0.03f, kBlack);
    f.box({0, -0.012f, 0.035f}, {0.004f, 0.016f, 0.022f}, kBlack, kRigid); // trigger guard
}

void rifle(Figure& f) {
    f.box({0, 0.024f, 0.08f}, {0.026f, 0.036f, 0.15f}, kOlive, kRigid);   // receiver
    f.box({0, 0.068f, 0.05f}, {0.01f, 0.01f, 0.09f}, kMetal, kRigid);     // rail
    f.box({0, 0.086f, -0.02f}, {0.009f, 0.014f, 0.012f}, kMetal, kRigid); // rear sight
    f.prism({0, 0.03f, 0.23f}, {0, 0.03f, 0.44f}, 0.026f, 0.03f, 0.022f, 0.026f, kBlack, kRigid, kRigid, 8);
    tube(f, 0.032f, 0.44f, 0.62f, 0.01f, kMetal, 6);                          // barrel
    f.box({0, 0.068f, 0.42f}, {0.004f, 0.02f, 0.006f}, kMetal, kRigid);       // front sight post
    tube(f, 0.032f, 0.6f, 0.64f, 0.015f, kBlack, 6);                          // flash hider
    handle(f, {0, -0.012f, 0.14f}, {0, -0.15f, 0.2f}, 0.014f, 0.03f, kBlack); // magazine, leaning forward
    handle(f, {0, -0.006f, 0.0f}, {0, -0.1f, -0.03f}, 0.018f, 0.026f, kBlack);
    f.prism({0, 0.03f, -0.06f}, {0, 0.0f, -0.25f}, 0.022f, 0.034f, 0.024f, 0.05f, kOlive, kRigid, kRigid, 4);
    f.box({0, 0.0f, -0.255f}, {0.025f, 0.052f, 0.008f}, kBlack, kRigid); // butt plate
}

void smg(Figure& f) {
    f.box({0, 0.022f, 0.06f}, {0.024f, 0.034f, 0.12f}, kBlack, kRigid);         // body
    f.box({0, 0.062f, 0.04f}, {0.008f, 0.008f, 0.07f}, kMetal, kRigid);         // top rail
    tube(f, 0.028f, 0.18f, 0.22f, 0.01f, kMetal, 6);                            // barrel
    tube(f, 0.028f, 0.22f, 0.44f, 0.022f, kMetal, 10);                          // the silencer
    handle(f, {0, -0.01f, 0.11f}, {0, -0.18f, 0.115f}, 0.013f, 0.022f, kMetal); // straight magazine
    handle(f, {0, -0.006f, -0.01f}, {0, -0.095f, -0.04f}, 0.017f, 0.026f, kBlack);
    // The folding stock's two struts and its pad.
    for (float x : {-0.016f, 0.016f})
        f.prism({x, 0.03f, -0.06f}, {x, 0.0f, -0.22f}, 0.005f, 0.005f, 0.005f, 0.005f, kMetal, kRigid, kRigid,
                4);
    f.box({0, 0.0f, -0.225f}, {0.022f, 0.045f, 0.008f}, kBlack, kRigid);
}

void machineGun(Figure& f) {
    f.box({0, 0.026f, 0.08f}, {0.04f, 0.05f, 0.17f}, kOlive, kRigid); // receiver
    f.box({0, 0.09f, 0.1f}, {0.008f, 0.014f, 0.06f}, kBlack, kRigid); // carrying handle
    f.prism({0, 0.04f, 0.25f}, {0, 0.04f, 0.56f}, 0.03f, 0.03f, 0.03f, 0.03f, kBlack, kRigid, kRigid, 8);
    tube(f, 0.04f, 0.56f, 0.74f, 0.013f, kMetal, 6);                        // barrel
    tube(f, 0.04f, 0.72f, 0.76f, 0.02f, kBlack, 6);                         // flash hider
    f.box({0, 0.095f, 0.58f}, {0.004f, 0.022f, 0.006f}, kMetal, kRigid);    // front sight
    f.box({0.0f, -0.065f, 0.12f}, {0.045f, 0.045f, 0.06f}, kSand, kRigid);  // ammunition box
    f.box({0.045f, -0.02f, 0.12f}, {0.006f, 0.02f, 0.04f}, kMetal, kRigid); // its feed
    handle(f, {0, -0.01f, 0.0f}, {0, -0.11f, -0.03f}, 0.019f, 0.028f, kBlack);
    f.prism({0, 0.03f, -0.09f}, {0, 0.01f, -0.25f}, 0.028f, 0.045f, 0.028f, 0.055f, kOlive, kRigid, kRigid,
            4);
    // The bipod, folded forward under the barrel.
    for (float x : {-0.014f, 0.014f})
        f.prism({x, 0.012f, 0.5f}, {x, 0.002f, 0.68f}, 0.004f, 0.004f, 0.004f, 0.004f, kMetal, kRigid, kRigid,
                4);
}

void sniper(Figure& f) {
    f.box({0, 0.02f, 0.06f}, {0.022f, 0.03f, 0.12f}, kMetal, kRigid); // action
    f.prism({0, 0.0f, 0.16f}, {0, 0.01f, 0.46f}, 0.026f, 0.03f, 0.02f, 0.022f, kWood, kRigid, kRigid, 6);
    tube(f, 0.03f, 0.18f, 0.82f, 0.011f, kMetal, 6); // the long barrel
    tube(f, 0.03f, 0.79f, 0.84f, 0.016f, kBlack, 6); // muzzle brake
    // The scope: tube, bells at both ends, its mounts and turret.
    tube(f, 0.095f, -0.02f, 0.22f, 0.018f, kBlack, 10);
    f.prism({0, 0.095f, 0.2f}, {0, 0.095f, 0.27f}, 0.018f, 0.018f, 0.027f, 0.027f, kBlack, kRigid, kRigid,
            10);
    f.prism({0, 0.095f, -0.06f}, {0, 0.095f, 0.0f}, 0.024f, 0.024f, 0.018f, 0.018f, kBlack, kRigid, kRigid,
            10);
    for (float z : {0.02f, 0.16f})
        f.box({0, 0.064f, z}, {0.01f, 0.014f, 0.01f}, kMetal, kRigid);
    f.box({0, 0.12f, 0.09f}, {0.01f, 0.01f, 0.01f}, kMetal, kRigid);
    f.box({0.03f, 0.04f, 0.0f}, {0.012f, 0.006f, 0.006f}, kMetal, kRigid); // bolt handle
    handle(f, {0, -0.005f, 0.0f}, {0, -0.1f, -0.035f}, 0.018f, 0.026f, kWood);
    handle(f, {0, -0.01f, 0.09f}, {0, -0.06f, 0.1f}, 0.012f, 0.02f, kMetal); // magazine
    // The stock with a cheek rest.
    f.prism({0, 0.012f, -0.06f}, {0, -0.005f, -0.3f}, 0.024f, 0.04f, 0.026f, 0.06f, kWood, kRigid, kRigid, 4);
    f.box({0, 0.055f, -0.17f}, {0.02f, 0.012f, 0.07f}, kWood, kRigid);
    f.box({0, -0.005f, -0.305f}, {0.026f, 0.06f, 0.008f}, kBlack, kRigid);
}

// In the game's slot order: pistol, rifle, silenced SMG, machine gun, sniper rifle.
const WeaponDef kWeaponDefs[] = {
    {"pistol", pistol, {0, 0.046f, 0.18f}, {-0.004f, -0.05f, -0.012f}, 0.8f, 0.22f, 1.5f, 0.4f},
    {"rifle", rifle, {0, 0.032f, 0.64f}, {0, -0.02f, 0.33f}, 0.6f, 0.1f, 1.5f, 0.5f},
    {"smg", smg, {0, 0.028f, 0.44f}, {0, -0.06f, 0.11f}, 0.45f, 0.07f, 1.5f, 0.45f},
    {"machine_gun", machineGun, {0, 0.04f, 0.76f}, {0, 0.0f, 0.4f}, 0.75f, 0.12f, 1.5f, 0.7f},
    {"sniper", sniper, {0, 0.03f, 0.84f}, {0, -0.02f, 0.3f}, 1.6f, 0.6f, 1.5f, 0.8f},
};

GltfModel weaponModel(const WeaponDef& def) {
    GltfModel model;
    model.name = def.key;
    model.bones.push_back({"weapon", -1, {0, 0, 0}});
    model.sockets.push_back({"grip", 0, -1, {0, 0, 0}, {}});
    model.sockets.push_back({"muzzle", 0, -1, def.muzzle, {}});
    Figure f;
    def.build(f);
    model.vertices = std::move(f.vertices);
    return model;
}

// --- The arms in view -----------------------------------------------------------------------------------
//
// Their space is the weapon holder's (the weapon's grip at the origin when the hands are at rest). The
// right hand holds the grip; the left hand hangs under the right and holds the weapon where each weapon's
// clips put it. Each forearm runs from its elbow (below the view) to its wrist, skinned to both, so the
// hands can move while the elbows stay out of sight.

enum ArmBone { ArmsRoot, ElbowR, HandR, ElbowL, HandL, kArmBones };

constexpr Rgb kSleeve = rgb(52, 54, 60);
constexpr Rgb kCuff = rgb(40, 42, 46);
constexpr Rgb kGlove = rgb(86, 66, 46);
constexpr Rgb kKnuckle = rgb(70, 54, 38);

constexpr float kForearm = 0.27f;
const Vec3 kWristR{0.004f, -0.056f, -0.05f};          ///< in the right hand's space
const Vec3 kWristFromSupport{-0.03f, -0.03f, -0.05f}; ///< the left wrist from where the left hand holds
const Vec3 kElbowRDirection = Vec3{0.22f, -0.42f, -0.88f}.normalized();
const Vec3 kElbowLDirection = Vec3{-0.45f, -0.5f, -0.74f}.normalized();

// Where the bones rest for a weapon (relative to their parents).
struct ArmsRest {
    Vec3 elbowR, elbowL, handL;
};
ArmsRest armsRest(const WeaponDef& def) {
    const Vec3 wristL = def.support + kWristFromSupport;
    return {kWristR + kElbowRDirection * kForearm, wristL + kElbowLDirection * kForearm, def.support};
}

void buildArms(Figure& f, const ArmsRest& rest) {
    const Vec3 wristL = rest.handL + kWristFromSupport;
    // Forearms: sleeve from the elbow, a cuff, the glove's gauntlet to the wrist.
    for (int side : {1, -1}) {
        const Vec3 elbow = side > 0 ? rest.elbowR : rest.elbowL;
        const Vec3 wrist = side > 0 ? kWristR : wristL;
        const int eb = side > 0 ? ElbowR : ElbowL, hb = side > 0 ? HandR : HandL;
        const Vec3 cuff = elbow + (wrist - elbow) * 0.72f, glove = elbow + (wrist - elbow) * 0.8f;
        f.prism(elbow, cuff, 0.046f, 0.044f, 0.04f, 0.037f, kSleeve, rigid(eb), blend(eb, hb, 0.72f), 8);
        f.prism(cuff, glove, 0.042f, 0.039f, 0.041f, 0.038f, kCuff, blend(eb, hb, 0.72f), blend(eb, hb, 0.8f),
                8);
        f.prism(glove, wrist, 0.035f, 0.031f, 0.03f, 0.027f, kGlove, blend(eb, hb, 0.8f), rigid(hb), 8);
    }
    // The right hand round the grip: palm and fingers, the thumb over the top, the trigger finger.
    const Skin r = rigid(HandR);
    f.box({0.0f, -0.036f, -0.016f}, {0.03f, 0.034f, 0.03f}, kGlove, r);
    f.box({0.0f, -0.038f, 0.018f}, {0.026f, 0.03f, 0.009f}, kKnuckle, r);
    f.prism({-0.02f, 0.006f, -0.03f}, {-0.022f, 0.014f, 0.012f}, 0.009f, 0.009f, 0.008f, 0.008f, kGlove, r, r,
            6);
    f.prism({0.014f, -0.006f, 0.006f}, {0.004f, -0.008f, 0.045f}, 0.007f, 0.007f, 0.006f, 0.006f, kGlove, r,
            r, 6);
    // The left hand under the weapon, fingers curled up its left side.
    const Skin l = rigid(HandL);
    f.box(rest.handL + Vec3{-0.008f, -0.018f, -0.006f}, {0.03f, 0.016f, 0.036f}, kGlove, l);
    f.box(rest.handL + Vec3{-0.03f, 0.006f, 0.0f}, {0.009f, 0.02f, 0.032f}, kKnuckle, l);
    f.box(rest.handL + Vec3{0.024f, 0.0f, -0.01f}, {0.008f, 0.014f, 0.022f}, kGlove, l);
}

// A pose of the arms: the right hand's offset and turn (degrees: x pitch, positive tips the muzzle down;
// y yaw; z roll) from the grip's rest, the left hand's offset from its hold.
struct ArmsPose {
    Vec3 handROffset, handRTurn, handLOffset;
};

float smooth01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// 0 -> 1 over [a, b], back to 0 over [c, d].
float window(float t, float a, float b, float c, float d) {
    return smooth01((t - a) / (b - a)) * (1 - smooth01((t - c) / (d - c)));
}

struct ArmsClipDef {
    std::string name;
    float length;
    bool loop;
    std::function<ArmsPose(float phase)> pose;
};

std::vector<ArmsClipDef> armsClips(const WeaponDef& def) {
    const std::string key = def.key;
    const float kick = def.kick;
    // The pistol is held out in both hands; long guns sit back against the shoulder.
    const bool twoHandedGrip = def.support.z < 0.05f;
    std::vector<ArmsClipDef> clips;
    clips.push_back({key + "_idle", 2.4f, true, [](float t) {
                         const float breath = std::sin(2 * kPi * t);
                         return ArmsPose{{0, 0.004f * breath, 0}, {0.6f * breath, 0, 0}, {}};
                     }});
    // A shot: thrown back and the muzzle up at once, settling over the rest of the clip.
    clips.push_back({key + "_fire", def.fireLength, false, [=](float t) {
                         const float k = t < 0.2f ? smooth01(t / 0.2f) : 1 - smooth01((t - 0.2f) / 0.8f);
                         return ArmsPose{{0, 0.012f * kick * k, -0.05f * kick * k},
                                         {-9 * kick * k, 0, (twoHandedGrip ? 0 : 2) * k},
                                         {}};
                     }});
    // Reload: the weapon tips and rolls to show its side, the left hand pulls the magazine down and away,
    // comes back with a full one, slaps it home; the weapon comes back up.
    clips.push_back({key + "_reload", def.reloadLength, false, [=](float t) {
                         const float tilt = window(t, 0, 0.18f, 0.8f, 0.97f);
                         const float away = window(t, 0.22f, 0.4f, 0.52f, 0.7f);
                         const float slap = window(t, 0.7f, 0.74f, 0.74f, 0.8f);
                         ArmsPose p;
                         p.handROffset = {-0.03f * tilt, -0.05f * tilt - 0.008f * slap, 0.02f * tilt};
                         p.handRTurn = {12 * tilt, -8 * tilt, 28 * tilt};
                         p.handLOffset = {-0.04f * away, -0.2f * away + 0.01f * slap, -0.06f * away};
                         return p;
                     }});
    // Drawing the weapon: it comes up from below the view, muzzle low.
    clips.push_back(
        {key + "_switch", def.drawLength, false, [](float t) {
             const float down = 1 - smooth01(t);
             return ArmsPose{{0.04f * down, -0.3f * down, -0.06f * down}, {45 * down, 0, -20 * down}, {}};
         }});
    return clips;
}

GltfClip sampleArmsClip(const ArmsClipDef& def, const ArmsRest& rest) {
    GltfClip clip;
    clip.name = def.name;
    const int keys = std::max(6, static_cast<int>(std::lround(def.length * 30))) + 1;
    GltfTrack elbowR{ElbowR, true, {}, {}}, elbowL{ElbowL, true, {}, {}};
    GltfTrack handRMove{HandR, true, {}, {}}, handRTurn{HandR, false, {}, {}}, handL{HandL, true, {}, {}};
    for (int k = 0; k < keys; ++k) {
        const float phase = static_cast<float>(k) / static_cast<float>(keys - 1);
        clip.times.push_back(phase * def.length);
        const ArmsPose p = def.pose(def.loop && k == keys - 1 ? 0.0f : phase);
        // Every clip places the weapon's own elbows and left hand, so one rig holds any of the weapons.
        elbowR.translations.push_back(rest.elbowR + p.handROffset * 0.5f);
        elbowL.translations.push_back(rest.elbowL + p.handROffset * 0.5f);
        handRMove.translations.push_back(p.handROffset);
        handRTurn.rotations.push_back(Quat::euler(p.handRTurn.x, p.handRTurn.y, p.handRTurn.z));
        handL.translations.push_back(rest.handL + p.handLOffset);
    }
    clip.tracks = {std::move(elbowR), std::move(handRMove), std::move(handRTurn), std::move(elbowL),
                   std::move(handL)};
    return clip;
}

GltfModel armsModel() {
    GltfModel model;
    model.name = "arms";
    // The bind pose holds the rifle.
    const ArmsRest rest = armsRest(kWeaponDefs[1]);
    model.bones = {{"root", -1, {0, 0, 0}},
                   {"elbow.R", ArmsRoot, rest.elbowR},
                   {"hand.R", ArmsRoot, {0, 0, 0}},
                   {"elbow.L", ArmsRoot, rest.elbowL},
                   {"hand.L", HandR, rest.handL}};
    model.sockets.push_back({"weapon", HandR, -1, {0, 0, 0}, {}});
    Figure f;
    buildArms(f, rest);
    model.vertices = std::move(f.vertices);
    for (const WeaponDef& def : kWeaponDefs)
        for (const ArmsClipDef& clip : armsClips(def))
            model.clips.push_back(sampleArmsClip(clip, armsRest(def)));
    return model;
}

} // namespace

void writeWeapons(const std::filesystem::path& assetsRoot) {
    for (const WeaponDef& def : kWeaponDefs)
        writeGltf(assetsRoot, "weapons", weaponModel(def));
    writeGltf(assetsRoot, "weapons", armsModel());
}

} // namespace assetgen

// The people: one skeleton and one set of clips for every figure, a low-poly body built of tapered
// prisms and ellipsoids with flat faces and vertex colours, and the looks of the sides (soldiers of two
// uniforms with helmets, companions with caps, civilians of several colours and two builds, the player).
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "AssetFamilies.h"
#include "FigureMesh.h"
#include "GltfWriter.h"

namespace assetgen {

using gw::Quat;
using gw::Vec3;

namespace {

enum Bone {
    Root,
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    ShoulderL,
    UpperArmL,
    LowerArmL,
    HandL,
    ShoulderR,
    UpperArmR,
    LowerArmR,
    HandR,
    UpperLegL,
    LowerLegL,
    FootL,
    UpperLegR,
    LowerLegR,
    FootR,
    kBoneCount
};

struct BoneDef {
    const char* name;
    int parent;
    Vec3 world; ///< rest position in the model
};

// A 1.8 m figure standing at the origin, facing +Z, arms hanging. +X is its right.
const BoneDef kBones[kBoneCount] = {
    {"root", -1, {0, 0, 0}},
    {"hips", Root, {0, 0.95f, 0}},
    {"spine", Hips, {0, 1.07f, 0}},
    {"chest", Spine, {0, 1.22f, 0}},
    {"neck", Chest, {0, 1.47f, 0}},
    {"head", Neck, {0, 1.56f, 0}},
    {"shoulder.L", Chest, {-0.06f, 1.43f, 0}},
    {"upper_arm.L", ShoulderL, {-0.2f, 1.42f, 0}},
    {"lower_arm.L", UpperArmL, {-0.2f, 1.14f, 0}},
    {"hand.L", LowerArmL, {-0.2f, 0.9f, 0}},
    {"shoulder.R", Chest, {0.06f, 1.43f, 0}},
    {"upper_arm.R", ShoulderR, {0.2f, 1.42f, 0}},
    {"lower_arm.R", UpperArmR, {0.2f, 1.14f, 0}},
    {"hand.R", LowerArmR, {0.2f, 0.9f, 0}},
    {"upper_leg.L", Hips, {-0.1f, 0.92f, 0}},
    {"lower_leg.L", UpperLegL, {-0.1f, 0.51f, 0}},
    {"foot.L", LowerLegL, {-0.1f, 0.09f, 0}},
    {"upper_leg.R", Hips, {0.1f, 0.92f, 0}},
    {"lower_leg.R", UpperLegR, {0.1f, 0.51f, 0}},
    {"foot.R", LowerLegR, {0.1f, 0.09f, 0}},
};

Vec3 at(Bone b) { return kBones[b].world; }

enum class Headgear { None, Helmet, PlumedHelmet, Cap, Hair };
// The armed hold a weapon in the right hand (the game adds it); the player's body also has its clips for
// a pistol, each the rifle's clip named with "pistol_" before it.
enum class Weapon { None, Rifle, RifleOrPistol };

struct Look {
    const char* name;
    Rgb skin, top, legs, shoes, hair;
    Rgb gear = rgb(0, 0, 0); ///< helmet or cap
    Headgear headgear = Headgear::Hair;
    Weapon weapon = Weapon::None;
    bool longSleeves = true;
    bool gloves = false;
    Rgb glove = rgb(30, 30, 32);
    bool armband = false;
    float girth = 1; ///< 1 slim, about 1.25 heavy
};

constexpr Rgb kRed = rgb(178, 34, 30);
constexpr Rgb kEye = rgb(24, 22, 26);

void buildBody(Figure& f, const Look& look) {
    const float g = look.girth;
    // Legs: thigh from hip to knee, shin to ankle, a shoe from heel to toe.
    for (int side : {-1, 1}) {
        const Bone up = side < 0 ? UpperLegL : UpperLegR, low = side < 0 ? LowerLegL : LowerLegR,
                   foot = side < 0 ? FootL : FootR;
        f.prism(at(up) + Vec3{0, 0.06f, 0}, at(low), 0.085f * g, 0.09f * g, 0.065f, 0.07f, look.legs,
                blend(Hips, up, 0.6f), blend(up, low, 0.5f));
        f.prism(at(low), at(foot) + Vec3{0, 0.01f, 0}, 0.065f, 0.07f, 0.048f, 0.052f, look.legs,
                blend(up, low, 0.5f), rigid(low));
        f.box(at(foot) + Vec3{0, -0.045f, 0.055f}, {0.055f, 0.045f, 0.12f}, look.shoes, rigid(foot));
    }
    // Pelvis, belly, chest: the shirt over the trousers' top.
    f.prism(at(Hips) + Vec3{0, -0.1f, 0}, at(Hips) + Vec3{0, 0.08f, 0}, 0.17f * g, 0.11f * g, 0.165f * g,
            0.11f * g, look.legs, rigid(Hips), blend(Hips, Spine, 0.5f));
    f.prism(at(Hips) + Vec3{0, 0.06f, 0}, at(Chest), 0.165f * g, 0.115f * g, 0.175f * g, 0.12f * g, look.top,
            blend(Hips, Spine, 0.5f), blend(Spine, Chest, 0.5f));
    f.prism(at(Chest), at(Neck) - Vec3{0, 0.02f, 0}, 0.19f * g, 0.125f * g, 0.17f, 0.1f, look.top,
            blend(Spine, Chest, 0.5f), rigid(Chest));
    f.prism(at(Hips) + Vec3{0, 0.06f, 0}, at(Hips) + Vec3{0, 0.1f, 0}, 0.172f * g, 0.118f * g, 0.172f * g,
            0.118f * g, rgb(40, 34, 28), rigid(Hips), blend(Hips, Spine, 0.5f)); // belt
    // Neck and head; a nose and eyes give the face a front.
    f.prism(at(Neck) - Vec3{0, 0.03f, 0}, at(Head) + Vec3{0, 0.04f, 0}, 0.05f, 0.05f, 0.048f, 0.048f,
            look.skin, rigid(Chest), rigid(Head), 6);
    const Vec3 skull = at(Head) + Vec3{0, 0.12f, 0.01f};
    f.ellipsoid(skull, {0.098f, 0.122f, 0.11f}, look.skin, rigid(Head));
    f.box(skull + Vec3{0, -0.01f, 0.11f}, {0.014f, 0.022f, 0.018f}, look.skin, rigid(Head));
    for (float x : {-0.038f, 0.038f})
        f.box(skull + Vec3{x, 0.022f, 0.098f}, {0.014f, 0.01f, 0.01f}, kEye, rigid(Head));
    switch (look.headgear) {
    case Headgear::Hair:
        f.ellipsoid(skull + Vec3{0, 0.012f, -0.008f}, {0.104f, 0.124f, 0.114f}, look.hair, rigid(Head), 4, 10,
                    0.1f);
        break;
    case Headgear::Helmet:
    case Headgear::PlumedHelmet:
        f.ellipsoid(skull + Vec3{0, 0.02f, 0}, {0.13f, 0.12f, 0.14f}, look.gear, rigid(Head), 4, 12, 0.0f);
        if (look.headgear == Headgear::PlumedHelmet)
            f.prism(skull + Vec3{0, 0.1f, -0.05f}, skull + Vec3{0, 0.17f, -0.02f}, 0.018f, 0.07f, 0.012f,
                    0.05f, kRed, rigid(Head), rigid(Head), 6);
        break;
    case Headgear::Cap:
        f.ellipsoid(skull + Vec3{0, 0.02f, 0}, {0.108f, 0.12f, 0.118f}, look.gear, rigid(Head), 4, 10, 0.15f);
        f.box(skull + Vec3{0, 0.04f, 0.13f}, {0.085f, 0.008f, 0.045f}, look.gear, rigid(Head));
        break;
    case Headgear::None:
        break;
    }
    // Arms: a shoulder cap, the upper arm, the forearm (sleeve or skin), the hand (or a glove).
    for (int side : {-1, 1}) {
        const Bone sh = side < 0 ? ShoulderL : ShoulderR, up = side < 0 ? UpperArmL : UpperArmR,
                   low = side < 0 ? LowerArmL : LowerArmR, hand = side < 0 ? HandL : HandR;
        const float x = static_cast<float>(side);
        f.ellipsoid(at(up) + Vec3{-0.02f * x, 0, 0}, {0.07f * g, 0.065f, 0.07f}, look.top, rigid(sh), 4, 8);
        f.prism(at(up), at(low), 0.056f * g, 0.058f * g, 0.048f, 0.05f, look.top, blend(sh, up, 0.7f),
                blend(up, low, 0.5f));
        f.prism(at(low), at(hand) + Vec3{0, 0.01f, 0}, 0.046f, 0.048f, 0.036f, 0.038f,
                look.longSleeves ? look.top : look.skin, blend(up, low, 0.5f), rigid(low));
        f.box(at(hand) + Vec3{0, -0.06f, 0.005f}, {0.03f, 0.06f, 0.045f},
              look.gloves ? look.glove : look.skin, rigid(hand));
        if (look.armband && side < 0)
            f.prism(at(up) - Vec3{0, 0.1f, 0}, at(up) - Vec3{0, 0.15f, 0}, 0.06f * g, 0.062f * g, 0.058f * g,
                    0.06f * g, kRed, rigid(up), rigid(up));
    }
}

// --- Clips -------------------------------------------------------------------------------------------

struct Pose {
    std::array<Vec3, kBoneCount> euler{};  ///< degrees: x pitch (positive tips forward/down), y yaw, z roll
    std::array<Vec3, kBoneCount> offset{}; ///< added to the rest position
};

// Swinging a hanging limb forward is a negative pitch about X (positive pitch tips +Y towards +Z, so a
// limb pointing down swings back).
float fwd(float degrees) { return -degrees; }

float smooth(float a, float b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t * t * (3 - 2 * t);
}

// Holding the rifle ready: right forearm raised level, the left hand under the barrel.
void holdRifle(Pose& p, float raise = 0) {
    p.euler[UpperArmR] += {fwd(20 + raise), 0, 8};
    p.euler[LowerArmR] += {fwd(70 - raise * 0.2f), 0, 0};
    p.euler[UpperArmL] += {fwd(35 + raise * 0.6f), 0, 22};
    p.euler[LowerArmL] += {fwd(70), -25, 0};
}

// Holding the pistol ready in the right hand, pointing down ahead; the left arm hangs free.
void holdPistol(Pose& p, float raise = 0) {
    p.euler[UpperArmR] += {fwd(15 + raise), 0, 2};
    p.euler[LowerArmR] += {fwd(45), 0, 0};
}

// Aiming the pistol: both arms out level before the chest, the left hand cupping the right.
void aimPistol(Pose& p) {
    p.euler[UpperArmR] += {fwd(84), 0, -12};
    p.euler[LowerArmR] += {fwd(6), 0, 0};
    p.euler[UpperArmL] += {fwd(80), 0, 34};
    p.euler[LowerArmL] += {fwd(12), -20, 0};
    p.euler[Head] += {3, 0, 0};
}

// Aiming: the rifle up at the shoulder, the head down to the sights.
void aimRifle(Pose& p) {
    p.euler[UpperArmR] += {fwd(78), 0, 4};
    p.euler[LowerArmR] += {fwd(12), 0, 0};
    p.euler[UpperArmL] += {fwd(68), 0, 30};
    p.euler[LowerArmL] += {fwd(30), -30, 0};
    p.euler[Head] += {6, 0, 0};
}

struct ClipDef {
    const char* name;
    float length;
    bool loop;
    std::function<Pose(float phase)> pose; ///< phase 0..1 over the clip
};

// Walking, running and the crouch walk with feet that stay where they touch down: each foot is planted for
// the stance part of its cycle and goes back under the body at an even pace (the clip's stride speed), flat
// and then rolling onto its toes, then swings forward in an arc to land again. The legs reach each foot by
// two-bone IK from the hip, which moves up and down so they can; the other leg is half a cycle behind.
struct Stride {
    float length;  ///< seconds of a cycle (the clip's length)
    float duty;    ///< of the cycle each foot is down
    float reach;   ///< metres: how far in front of the hip the ankle lands
    float speed;   ///< metres per second the planted foot goes back (the stride speed)
    float lift;    ///< metres: the swing's arc over the ground
    float hipDrop; ///< metres: the hips' mean height below the rest pose
    float bob;     ///< metres: the hips' rise and fall (high at mid-stance for a walk, low for a run)
};

constexpr float kAnkleHeight = 0.09f; // the ankle over the sole
constexpr float kToe = 0.175f;        // the toe in front of the ankle
constexpr float kToeRoll = 40;        // degrees the foot rolls onto its toes before it lifts
constexpr float kRollFrom = 0.6f;     // of the stance, when the heel starts to lift

struct FootPlace {
    Vec3 ankle;  ///< in the model, at rest height when flat
    float pitch; ///< degrees, toes down positive
};

// Where a foot is at `u` (0..1) of its own cycle, sideways at `x`.
FootPlace footAt(const Stride& g, float u, float x) {
    const float stance = g.duty * g.length, plant = g.speed * stance;
    const auto planted = [&](float s) -> FootPlace {
        // The ankle flat until the roll, then the toe holds the ground and the heel lifts.
        const float z = g.reach - plant * s;
        if (s <= kRollFrom) return {{x, kAnkleHeight, z}, 0};
        const float roll = kToeRoll * smooth(0, 1, (s - kRollFrom) / (1 - kRollFrom));
        const Vec3 toe{x, 0, z + kToe};
        return {toe + Quat::euler(roll, 0, 0) * Vec3{0, kAnkleHeight, -kToe}, roll};
    };
    if (u < g.duty) return planted(u / g.duty);
    // The swing leaves and lands at the planted foot's pace, so the foot neither jerks off the ground nor
    // skids onto it.
    const float w = (u - g.duty) / (1 - g.duty), swing = (1 - g.duty) * g.length;
    const float e = (1 - std::cos(kPi * w)) * 0.5f;
    const FootPlace off = planted(1), on = planted(0);
    const float h00 = 2 * w * w * w - 3 * w * w + 1, h10 = w * w * w - 2 * w * w + w, h01 = 1 - h00,
                h11 = w * w * w - w * w;
    FootPlace f{off.ankle + (on.ankle - off.ankle) * e, off.pitch * (1 - e)};
    f.ankle.z = h00 * off.ankle.z + h01 * on.ankle.z - (h10 + h11) * swing * g.speed;
    f.ankle.y += g.lift * std::sin(kPi * w);
    return f;
}

// Thigh, knee and foot pitch that put the ankle of the leg whose hip joint is at `hip` on `foot`; the
// thigh turns back the hips' yaw, so the leg swings straight ahead.
void reachFoot(Pose& p, Bone thigh, Bone shin, Bone footBone, Vec3 hip, float hipsYaw,
               const FootPlace& foot) {
    const float upper = at(thigh).y - at(shin).y, lower = at(shin).y - at(footBone).y;
    const Vec3 d = foot.ankle - hip;
    p.euler[thigh].y -= hipsYaw;
    const float dist = std::clamp(std::sqrt(d.y * d.y + d.z * d.z), std::fabs(upper - lower) + 1e-3f,
                                  (upper + lower) * 0.9999f);
    const float toDeg = 180 / kPi;
    // A segment at pitch a points along (0, -cos a, -sin a): positive pitch swings it back.
    const float line = std::atan2(-d.z, -d.y);
    const float bendHip = std::acos(
        std::clamp((upper * upper + dist * dist - lower * lower) / (2 * upper * dist), -1.0f, 1.0f));
    const float knee =
        kPi - std::acos(std::clamp((upper * upper + lower * lower - dist * dist) / (2 * upper * lower), -1.0f,
                                   1.0f));
    const float thighPitch = (line - bendHip) * toDeg, kneePitch = knee * toDeg;
    p.euler[thigh].x += thighPitch;
    p.euler[shin].x += kneePitch;
    p.euler[footBone].x += foot.pitch - thighPitch - kneePitch;
}

void stride(Pose& p, float phase, const Stride& g, float armSwing, float lean) {
    const float s = std::sin(2 * kPi * phase);
    // The hips are highest (a walk) or lowest (a run) at each foot's mid-stance.
    const float midStance = g.duty * 0.5f;
    p.offset[Hips].y += -g.hipDrop + g.bob * std::cos(4 * kPi * (phase - midStance));
    p.euler[Hips].y += 6 * s;
    p.euler[Chest].y += -8 * s;
    p.euler[Spine].x += lean;
    p.euler[UpperArmL].x += fwd(-armSwing * s);
    p.euler[UpperArmR].x += fwd(armSwing * s);
    const Vec3 hips = at(Hips) + p.offset[Hips];
    const float yaw = p.euler[Hips].y;
    const Quat turn = Quat::euler(0, yaw, 0);
    const auto leg = [&](Bone thigh, Bone shin, Bone foot, float u) {
        const Vec3 hip = hips + turn * (at(thigh) - at(Hips));
        reachFoot(p, thigh, shin, foot, hip, yaw, footAt(g, u - std::floor(u), at(foot).x));
    };
    // The left foot touches down where the cycle starts, the right half a cycle on.
    leg(UpperLegL, LowerLegL, FootL, phase);
    leg(UpperLegR, LowerLegR, FootR, phase + 0.5f);
}

// The walk covers 1.45 m/s, the run 4.2 m/s (the game plays them at the rate its speeds ask for).
constexpr Stride kWalk{0.9f, 0.6f, 0.25f, 1.45f, 0.06f, 0.045f, 0.02f};
constexpr Stride kRun{0.75f, 0.3f, 0.35f, 4.2f, 0.25f, 0.11f, -0.03f};
// The crouch walk (1.4 m/s) goes on bent knees, the hips a third of a metre down, short steps.
constexpr Stride kCrouch{0.8f, 0.6f, 0.38f, 1.4f, 0.07f, 0.33f, 0.01f};

enum class Hold { None, Rifle, Pistol };

std::vector<ClipDef> clipsFor(Hold hold) {
    const bool armed = hold != Hold::None;
    const auto arms = [hold](Pose& p, float raise = 0) {
        if (hold == Hold::Rifle) holdRifle(p, raise);
        if (hold == Hold::Pistol) holdPistol(p, raise);
    };
    const auto aim = [hold](Pose& p) { hold == Hold::Pistol ? aimPistol(p) : aimRifle(p); };
    std::vector<ClipDef> clips;
    clips.push_back({"idle", 2.0f, true, [=](float t) {
                         Pose p;
                         const float breath = std::sin(2 * kPi * t);
                         p.euler[Chest].x = -1.5f * breath;
                         p.euler[Head].x = 1.0f * breath;
                         p.euler[UpperArmL].z = -4;
                         p.euler[UpperArmR].z = 4;
                         p.euler[LowerArmL].x = fwd(8);
                         p.euler[LowerArmR].x = fwd(8);
                         p.offset[Hips].y = -0.005f * breath;
                         arms(p);
                         return p;
                     }});
    clips.push_back({"walk", kWalk.length, true, [=](float t) {
                         Pose p;
                         stride(p, t, kWalk, armed ? 4 : 18, 3);
                         p.euler[LowerArmL].x += fwd(12);
                         p.euler[LowerArmR].x += fwd(12);
                         arms(p);
                         return p;
                     }});
    clips.push_back({"run", kRun.length, true, [=](float t) {
                         Pose p;
                         stride(p, t, kRun, armed ? 8 : 35, 12);
                         p.euler[LowerArmL].x += fwd(80);
                         p.euler[LowerArmR].x += fwd(80);
                         arms(p, 10);
                         return p;
                     }});
    clips.push_back({"crouch", kCrouch.length, true, [=](float t) {
                         Pose p;
                         stride(p, t, kCrouch, 4, 22);
                         p.euler[Head].x -= 15;
                         arms(p);
                         return p;
                     }});
    clips.push_back({"aim", 1.0f, true, [=](float t) {
                         Pose p;
                         p.euler[Chest].x = -0.8f * std::sin(2 * kPi * t);
                         p.euler[UpperLegL] = {fwd(8), 0, 0};
                         p.euler[UpperLegR] = {fwd(-6), 0, 0};
                         p.euler[LowerLegL].x = 6;
                         p.euler[Hips].y = 10;
                         p.euler[Chest].y = -10;
                         aim(p);
                         return p;
                     }});
    // The kick of one shot: the shoulder and the rifle thrown back, then settling.
    clips.push_back({"fire", 0.15f, false, [=](float t) {
                         Pose p;
                         p.euler[Hips].y = 10;
                         p.euler[Chest].y = -10;
                         aimRifle(p);
                         const float kick = t < 0.25f ? t / 0.25f : 1 - (t - 0.25f) / 0.75f;
                         p.euler[Chest].x -= 5 * kick;
                         p.euler[UpperArmR].x += 10 * kick;
                         p.euler[LowerArmR].x += fwd(-6 * kick);
                         p.euler[Head].x -= 3 * kick;
                         return p;
                     }});
    // Reload: the rifle tips down, the left hand goes to the belt and back with a magazine.
    clips.push_back({"reload", 1.5f, false, [=](float t) {
                         Pose p;
                         const float down = smooth(0, 1, t / 0.2f) * (1 - smooth(0, 1, (t - 0.8f) / 0.2f));
                         if (hold == Hold::Pistol) {
                             // The pistol turns in; the left hand goes to the belt, then up to the grip
                             // with the magazine, and hangs again.
                             holdPistol(p);
                             const float belt = std::sin(kPi * std::clamp((t - 0.1f) / 0.45f, 0.0f, 1.0f));
                             const float grip = std::sin(kPi * std::clamp((t - 0.4f) / 0.5f, 0.0f, 1.0f));
                             p.euler[UpperArmL] = {fwd(-10 * belt + 25 * grip), 0, -8 * belt + 30 * grip};
                             p.euler[LowerArmL] = {fwd(40 * belt + 60 * grip), 0, 0};
                             p.euler[UpperArmR].z -= 10 * down;
                             p.euler[Head].x += 12 * down;
                             return p;
                         }
                         holdRifle(p, 0);
                         p.euler[LowerArmR].x += fwd(-15 * down);
                         p.euler[UpperArmR].z += 10 * down;
                         const float reach = std::sin(kPi * std::clamp((t - 0.2f) / 0.5f, 0.0f, 1.0f));
                         p.euler[UpperArmL] = {fwd(35 - 45 * reach), 0, 22 - 30 * reach};
                         p.euler[LowerArmL] = {fwd(70 - 30 * reach), -25 * (1 - reach), 0};
                         p.euler[Head].x += 15 * down;
                         return p;
                     }});
    // Hit reactions: only the bones of their half move, so they can be laid over any clip.
    clips.push_back({"hit_upper", 0.3f, false, [=](float t) {
                         Pose p;
                         const float k = std::sin(kPi * t);
                         p.euler[Spine].x = -8 * k;
                         p.euler[Chest] = {-14 * k, 6 * k, -5 * k};
                         p.euler[Neck].x = -6 * k;
                         p.euler[Head].x = -10 * k;
                         return p;
                     }});
    clips.push_back({"hit_lower", 0.3f, false, [=](float t) {
                         Pose p;
                         const float k = std::sin(kPi * t);
                         p.offset[Hips].y = -0.06f * k;
                         p.euler[Hips].z = 6 * k;
                         p.euler[UpperLegL].x = fwd(18 * k);
                         p.euler[LowerLegL].x = 30 * k;
                         p.euler[UpperLegR].x = fwd(-6 * k);
                         return p;
                     }});
    // Deaths end lying on the ground: A falls back, B forward and to the side.
    clips.push_back({"death_a", 1.0f, false, [=](float t) {
                         Pose p;
                         const float buckle = smooth(0, 1, t / 0.35f);
                         const float fall = smooth(0, 1, (t - 0.2f) / 0.65f);
                         p.euler[Root].x = -88 * fall;
                         p.offset[Root] = {0, 0.11f * fall, -0.25f * fall};
                         p.euler[UpperLegL].x = fwd(30 * buckle * (1 - fall));
                         p.euler[UpperLegR].x = fwd(15 * buckle * (1 - fall) + 8 * fall);
                         p.euler[LowerLegL].x = 40 * buckle * (1 - fall) + 10 * fall;
                         p.euler[LowerLegR].x = 25 * buckle * (1 - fall);
                         p.euler[Chest].x = -15 * buckle;
                         p.euler[Head].x = -20 * buckle;
                         p.euler[UpperArmL] = {fwd(-20 * fall), 0, -60 * fall};
                         p.euler[UpperArmR] = {fwd(-10 * fall), 0, 70 * fall};
                         p.euler[LowerArmL].x = fwd(30 * fall);
                         return p;
                     }});
    clips.push_back({"death_b", 1.0f, false, [=](float t) {
                         Pose p;
                         const float buckle = smooth(0, 1, t / 0.4f);
                         const float fall = smooth(0, 1, (t - 0.25f) / 0.65f);
                         p.euler[Root] = {86 * fall, 20 * fall, -8 * fall};
                         p.offset[Root] = {0.1f * fall, 0.12f * fall, 0.3f * fall};
                         p.euler[UpperLegL].x = fwd(40 * buckle * (1 - fall));
                         p.euler[LowerLegL].x = 70 * buckle * (1 - fall) + 15 * fall;
                         p.euler[LowerLegR].x = 45 * buckle * (1 - fall) + 25 * fall;
                         p.euler[Spine].x = 20 * buckle * (1 - fall);
                         p.euler[Head].y = 60 * fall;
                         p.euler[UpperArmL] = {fwd(150 * fall), 0, -20 * fall};
                         p.euler[UpperArmR] = {fwd(60 * fall), 0, 30 * fall};
                         p.euler[LowerArmR].x = fwd(40 * fall);
                         return p;
                     }});
    // The companion's reply: an arm up, waving; the left one when the right holds a rifle (it goes on
    // holding it, the left hand off the barrel).
    clips.push_back(
        {"wave", 1.0f, false, [=](float t) {
             Pose p;
             const float up = smooth(0, 1, t / 0.2f) * (1 - smooth(0, 1, (t - 0.8f) / 0.2f));
             const float side = armed ? -1.0f : 1.0f;
             p.euler[armed ? UpperArmL : UpperArmR] = {fwd(20 * up), 0, side * 150 * up};
             p.euler[armed ? LowerArmL : LowerArmR] = {0, 0, side * 25 * up * std::sin(6 * kPi * t)};
             p.euler[Head].z = side * 4 * up;
             return p;
         }});
    return clips;
}

Quat rotationOf(Vec3 euler) { return Quat::euler(euler.x, euler.y, euler.z); }

GltfClip sampleClip(const ClipDef& def) {
    GltfClip clip;
    clip.name = def.name;
    const int keys = std::max(5, static_cast<int>(std::lround(def.length * 30))) + 1;
    std::vector<Pose> poses;
    for (int k = 0; k < keys; ++k) {
        const float phase = static_cast<float>(k) / static_cast<float>(keys - 1);
        clip.times.push_back(phase * def.length);
        // A loop's last key is its first, so it closes without a jump.
        poses.push_back(def.pose(def.loop && k == keys - 1 ? 0.0f : phase));
    }
    for (int b = 0; b < kBoneCount; ++b) {
        bool turns = false, moves = false;
        for (const Pose& p : poses) {
            turns |= p.euler[std::size_t(b)] != Vec3{};
            moves |= p.offset[std::size_t(b)] != Vec3{};
        }
        if (turns) {
            GltfTrack track{b, false, {}, {}};
            for (const Pose& p : poses)
                track.rotations.push_back(rotationOf(p.euler[std::size_t(b)]));
            clip.tracks.push_back(std::move(track));
        }
        if (moves) {
            GltfTrack track{b, true, {}, {}};
            const Vec3 rest =
                kBones[b].parent >= 0 ? kBones[b].world - kBones[kBones[b].parent].world : kBones[b].world;
            for (const Pose& p : poses)
                track.translations.push_back(rest + p.offset[std::size_t(b)]);
            clip.tracks.push_back(std::move(track));
        }
    }
    return clip;
}

// The player's body plays these with a pistol in hand (its other clips do for any weapon).
const std::set<std::string_view> kPistolClips{"idle", "walk", "run", "crouch", "aim", "reload"};

GltfModel character(const Look& look) {
    GltfModel model;
    model.name = look.name;
    for (const BoneDef& b : kBones)
        model.bones.push_back({b.name, b.parent, b.parent >= 0 ? b.world - kBones[b.parent].world : b.world});
    model.sockets.push_back({"eye", Head, -1, {0, 0.13f, 0.1f}, {}});
    if (look.weapon != Weapon::None) {
        // Where a weapon's grip goes: in the rest pose the hand hangs with the barrel pointing down
        // and the weapon's top facing forward, so that raising the forearm brings it level.
        model.sockets.push_back({"weapon", HandR, -1, {0, -0.06f, 0.05f}, Quat::euler(90, 0, 0)});
    }
    Figure f;
    buildBody(f, look);
    model.vertices = std::move(f.vertices);
    for (const ClipDef& def : clipsFor(look.weapon != Weapon::None ? Hold::Rifle : Hold::None))
        model.clips.push_back(sampleClip(def));
    if (look.weapon == Weapon::RifleOrPistol)
        for (ClipDef& def : clipsFor(Hold::Pistol)) {
            if (!kPistolClips.contains(def.name)) continue;
            const std::string name = std::string("pistol_") + def.name;
            def.name = name.c_str();
            model.clips.push_back(sampleClip(def));
        }
    return model;
}

const Rgb kSkinLight = rgb(236, 192, 160), kSkinMid = rgb(198, 146, 108), kSkinDark = rgb(120, 82, 58);

const Look kLooks[] = {
    // The guard: olive with a red armband, an olive helmet.
    {"soldier_guard", kSkinMid, rgb(92, 100, 56), rgb(78, 84, 48), rgb(36, 30, 24), rgb(40, 30, 22),
     rgb(70, 78, 44), Headgear::Helmet, Weapon::Rifle, true, true, rgb(40, 36, 30), true, 1.05f},
    // The castle guard: grey with a red plume.
    {"soldier_castle", kSkinLight, rgb(120, 122, 128), rgb(84, 86, 92), rgb(30, 30, 34), rgb(60, 44, 30),
     rgb(150, 152, 158), Headgear::PlumedHelmet, Weapon::Rifle, true, true, rgb(40, 40, 44), false, 1.05f},
    // Companions: blue with a cap.
    {"companion",
     kSkinDark,
     rgb(46, 84, 160),
     rgb(40, 48, 70),
     rgb(30, 26, 24),
     rgb(20, 16, 14),
     rgb(30, 58, 120),
     Headgear::Cap,
     Weapon::Rifle,
     true,
     false,
     {},
     false,
     1.0f},
    // Civilians: shirts and trousers of several colours, two builds, no weapon.
    {"civilian_1",
     kSkinLight,
     rgb(196, 64, 52),
     rgb(60, 78, 120),
     rgb(70, 50, 36),
     rgb(120, 80, 40),
     {},
     Headgear::Hair,
     Weapon::None,
     false,
     false,
     {},
     false,
     1.0f},
    {"civilian_2",
     kSkinMid,
     rgb(226, 190, 70),
     rgb(110, 84, 60),
     rgb(50, 40, 32),
     rgb(30, 24, 20),
     {},
     Headgear::Hair,
     Weapon::None,
     true,
     false,
     {},
     false,
     1.28f},
    {"civilian_3",
     kSkinDark,
     rgb(80, 150, 96),
     rgb(96, 96, 100),
     rgb(200, 200, 196),
     rgb(16, 14, 14),
     {},
     Headgear::Hair,
     Weapon::None,
     false,
     false,
     {},
     false,
     1.0f},
    {"civilian_4",
     kSkinLight,
     rgb(232, 230, 222),
     rgb(40, 46, 74),
     rgb(80, 40, 30),
     rgb(180, 170, 160),
     {},
     Headgear::Hair,
     Weapon::None,
     true,
     false,
     {},
     false,
     1.25f},
    // The player: dark clothes and gloves.
    {"player",
     kSkinMid,
     rgb(44, 46, 52),
     rgb(34, 36, 40),
     rgb(22, 22, 24),
     rgb(28, 22, 18),
     {},
     Headgear::Hair,
     Weapon::RifleOrPistol,
     true,
     true,
     rgb(20, 20, 22),
     false,
     1.0f},
};

} // namespace

void writeCharacters(const std::filesystem::path& assetsRoot) {
    for (const Look& look : kLooks)
        writeGltf(assetsRoot, "characters", character(look));
}

} // namespace assetgen

// The shipped people and the animator that plays them: every model carries the skeleton and clips the
// game names; states cross-fade, locomotion follows the ground speed, hits lay over the right half,
// gestures play over their own bones, deaths end and stay on the ground, aiming bends the spine.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/anim/CharacterAnimator.h"
#include "platform/core/DataFolder.h"

namespace gw {
namespace {

std::shared_ptr<const ModelAsset> soldier() { return loadModel(assetPath("characters/soldier_guard.gltf")); }

TEST(ShippedCharacters, EveryModelHasTheSkeletonClipsAndSizeTheGameExpects) {
    const char* bones[] = {"root",        "hips",        "spine",       "chest",       "neck",
                           "head",        "shoulder.L",  "upper_arm.L", "lower_arm.L", "hand.L",
                           "shoulder.R",  "upper_arm.R", "lower_arm.R", "hand.R",      "upper_leg.L",
                           "lower_leg.L", "foot.L",      "upper_leg.R", "lower_leg.R", "foot.R"};
    const char* clips[] = {"idle",   "walk",      "run",       "crouch",  "aim",     "fire",
                           "reload", "hit_upper", "hit_lower", "death_a", "death_b", "wave"};
    int models = 0;
    for (const auto& entry : std::filesystem::directory_iterator(assetPath("characters"))) {
        if (entry.path().extension() != ".gltf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++models;
        const auto model = loadModel(entry.path(), {false});
        ASSERT_TRUE(model);
        for (const char* b : bones)
            EXPECT_GE(model->findBone(b), 0) << b;
        for (const char* c : clips)
            EXPECT_TRUE(model->findClip(c)) << c;
        float top = 0;
        for (const SkinnedVertex& v : model->vertices)
            top = std::max(top, v.position.y);
        EXPECT_NEAR(top, 1.8f, 0.1f); // a helmet's plume may stand a little above
        EXPECT_GE(model->indices.size() / 3, 800u);
        EXPECT_LE(model->indices.size() / 3, 2500u);
        EXPECT_GE(model->findSocket("eye"), 0);
        const bool armed = model->findSocket("weapon") >= 0;
        EXPECT_EQ(armed, entry.path().filename().string().rfind("civilian", 0) != 0);
        if (armed) {
            EXPECT_EQ(model->sockets[std::size_t(model->findSocket("weapon"))].bone,
                      model->findBone("hand.R"));
        }
    }
    EXPECT_EQ(models, 8);
}

class CharacterAnimatorTest : public ::testing::Test {
  protected:
    CharacterAnimatorTest() {
        auto set = std::make_shared<CharacterClipSet>();
        set->states = {{"Idle", "idle", true, 0.2f},
                       {"Walk", "walk", true, 0.2f, 1.45f},
                       {"Run", "run", true, 0.15f, 4.2f},
                       {"Crouch", "crouch", true, 0.2f, 1.4f},
                       {"Attack", "fire", false, 0.1f, 0, 0.35f}};
        clips = set;
    }
    Vec3 bone(const char* name) const {
        const int b = model->findBone(name);
        return boneToModel[std::size_t(b)].transformPoint({});
    }
    void step(CharacterAnimator& a, CharacterCues& cues, float seconds, float dt = 1 / 60.0f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            cues.stateTime += dt;
            a.evaluate(*model, cues, dt, skinning, boneToModel);
        }
    }
    // The bone where the clip alone puts it at `time`.
    Vec3 clipBone(const char* clip, float time, const char* name) const {
        std::vector<BoneLocal> pose(model->bones.size());
        std::vector<Mat4> world(model->bones.size());
        restPose(*model, pose);
        sampleClip(*model->findClip(clip), time, true, pose);
        modelMatrices(*model, pose, world);
        return world[std::size_t(model->findBone(name))].transformPoint({});
    }

    std::shared_ptr<const ModelAsset> model = soldier();
    std::shared_ptr<const CharacterClipSet> clips;
    std::vector<Mat4> skinning = std::vector<Mat4>(kMaxBonesPerModel),
                      boneToModel = std::vector<Mat4>(kMaxBonesPerModel);
};

TEST_F(CharacterAnimatorTest, AChangeOfStateCrossFadesOverTheNewClipsBlendTime) {
    ASSERT_TRUE(model);
    CharacterAnimator a(clips);
    CharacterCues cues{"Idle"};
    step(a, cues, 0.5f);
    const Vec3 idleFoot = bone("foot.L");
    cues = {"Walk", 0, 1.45f};
    step(a, cues, 0.1f);
    const Vec3 midFoot = bone("foot.L");
    step(a, cues, 0.2f);
    EXPECT_EQ(a.playing().clip, "walk");
    // Halfway through the fade the foot is on its way, neither where idle nor where walk has it.
    const Vec3 walkFoot = clipBone("walk", 0.3f, "foot.L");
    EXPECT_NEAR((bone("foot.L") - walkFoot).length(), 0, 1e-3f);
    EXPECT_GT((midFoot - idleFoot).length(), 1e-3f);
    EXPECT_GT((midFoot - clipBone("walk", 0.1f, "foot.L")).length(), 1e-3f);
}

TEST_F(CharacterAnimatorTest, ThePlayersPistolClipsHoldItInTheRightHandAloneAndAimItWithBoth) {
    model = loadModel(assetPath("characters/player.gltf"));
    ASSERT_TRUE(model);
    const auto hands = [&](const std::string& clip) {
        return std::pair{clipBone(clip.c_str(), 0.3f, "hand.L"), clipBone(clip.c_str(), 0.3f, "hand.R")};
    };
    // Idling, walking, running and crouching the left hand is off the gun (well away from where the rifle
    // has it, under the barrel), the right one holds it out in front.
    for (const std::string clip : {"idle", "walk", "run", "crouch"}) {
        SCOPED_TRACE(clip);
        ASSERT_TRUE(model->findClip("pistol_" + clip));
        const auto [rifleL, rifleR] = hands(clip);
        const auto [pistolL, pistolR] = hands("pistol_" + clip);
        EXPECT_GT((pistolL - rifleL).length(), 0.25f);
        EXPECT_GT(pistolR.z, 0.25f);
    }
    // Aiming both hands meet on the pistol, out before the chest at shoulder height; on the rifle the left
    // is out along the barrel.
    const auto [pistolL, pistolR] = hands("pistol_aim");
    EXPECT_LT((pistolL - pistolR).length(), 0.1f);
    EXPECT_GT(pistolR.y, 1.3f);
    EXPECT_GT(pistolR.z, 0.4f);
    const auto [rifleL, rifleR] = hands("aim");
    EXPECT_GT((rifleL - rifleR).length(), 0.2f);
}

TEST_F(CharacterAnimatorTest, AChangeInTheMiddleOfAFadeFadesOnFromThePoseShown) {
    // A soldier's shot: fire, the controller's one frame of idle at its end, then the aim again.
    CharacterAnimator a(clips);
    CharacterCues cues{"Walk", 0, 1.45f};
    step(a, cues, 0.5f);
    cues = {"Idle"};
    step(a, cues, 0.1f); // halfway from the walk to the idle
    for (const char* next : {"Attack", "Idle"}) {
        SCOPED_TRACE(next);
        const Vec3 hand = bone("hand.R"), foot = bone("foot.L");
        cues = {next, 0.4f};
        step(a, cues, 1 / 60.0f);
        EXPECT_LT((bone("hand.R") - hand).length(), 0.01f);
        EXPECT_LT((bone("foot.L") - foot).length(), 0.01f);
    }
}

TEST_F(CharacterAnimatorTest, LocomotionRunsAtTheRateTheGroundSpeedAsksFor) {
    CharacterAnimator a(clips);
    struct Case {
        float speed, cycleAfterHalfSecond;
    } cases[] = {{1.45f, 0.5f}, {2.9f, 1.0f}, {0.725f, 0.25f}, {0, 0}};
    const float cycle = model->findClip("walk")->length;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        CharacterAnimator walker(clips);
        CharacterCues cues{"Walk", 0, c.speed};
        step(walker, cues, 0.5f, 0.05f);
        const float clipTime = std::fmod(c.cycleAfterHalfSecond, cycle);
        EXPECT_NEAR((bone("foot.R") - clipBone("walk", clipTime, "foot.R")).length(), 0, 2e-3f);
    }
}

TEST_F(CharacterAnimatorTest, AFootOnTheGroundStaysWhereItIsWhileTheBodyWalksOrRunsOver) {
    // The body goes forward at the agent's speed (the soldiers' walk and run and slower ones, the player's
    // crouch walk); from the moment a foot's toes touch the ground until they leave it they keep their place.
    struct Case {
        const char* state;
        float speed;
    } cases[] = {{"Walk", 1.6f}, {"Walk", 1.2f},   {"Run", 5.5f},
                 {"Run", 4.2f},  {"Crouch", 2.0f}, {"Crouch", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.speed));
        CharacterAnimator a(clips);
        CharacterCues cues{c.state, 0, c.speed};
        step(a, cues, 1); // past the fade in
        const float dt = 1 / 120.0f;
        int steps = 0;
        float worst = 0;
        bool down = false;
        Vec3 touched;
        for (int i = 0; i < 360; ++i) {
            cues.stateTime += dt;
            a.evaluate(*model, cues, dt, skinning, boneToModel);
            const Mat4& foot = boneToModel[std::size_t(model->findBone("foot.L"))];
            const Vec3 toe = foot.transformPoint({0, -0.09f, 0.175f}) + Vec3{0, 0, c.speed * dt * float(i)};
            if (toe.y > 0.01f) {
                down = false;
                continue;
            }
            if (!down) {
                down = true;
                touched = toe;
                ++steps;
            }
            worst = std::max(worst, Vec2{toe.x - touched.x, toe.z - touched.z}.length());
        }
        EXPECT_GE(steps, 2);
        EXPECT_LT(worst, 0.03f) << "metres the toes slid while down";
    }
}

TEST_F(CharacterAnimatorTest, AHitLaysItsReactionOverItsHalfOfTheBodyOnly) {
    // A lower-body hit buckles a knee and drops the hips, which carry the rest: the upper body keeps its
    // pose on them.
    struct Case {
        bool upper;
        const char* moves;
        const char* stays;
        const char* on;
    } cases[] = {{true, "head", "foot.L", "root"}, {false, "foot.L", "head", "hips"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        CharacterAnimator still(clips), hit(clips);
        CharacterCues cues{"Idle"};
        step(still, cues, 0.15f);
        const Vec3 moves = bone(c.moves), stays = bone(c.stays) - bone(c.on);
        cues = {"Idle"};
        cues.hitAge = 0.15f;
        cues.hitUpper = c.upper;
        step(hit, cues, 0.15f);
        EXPECT_GT((bone(c.moves) - moves).length(), 0.02f);
        const Mat4 on = boneToModel[std::size_t(model->findBone(c.on))];
        EXPECT_NEAR((on.inverse().transformDirection(bone(c.stays) - bone(c.on)) - stays).length(), 0, 1e-3f);
        EXPECT_EQ(hit.playing().clip, "idle"); // the state's clip goes on
    }
}

TEST_F(CharacterAnimatorTest, AGestureMovesOnlyItsBonesComesInAndGoesAndStretchesOverItsLength) {
    // The companion's wave (the left arm: the right holds the rifle) and the reload over a walk.
    struct Case {
        const char* gesture;
        float length;
        const char* moves;
    } cases[] = {{"wave", 1.2f, "hand.L"}, {"reload", 2.0f, "hand.L"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        CharacterAnimator walking(clips), gesturing(clips);
        CharacterCues plain{"Walk", 0, 1.45f}, cues{"Walk", 0, 1.45f};
        cues.gesture = c.gesture;
        cues.gestureLength = c.length;
        std::vector<Vec3> plainHand, hand, plainFoot, foot;
        for (int i = 0; i <= 90; ++i) {
            const float t = static_cast<float>(i) / 60;
            plain.stateTime = cues.stateTime = t;
            cues.gestureAge = t * c.length / 1.5f; // the whole gesture and a little after it
            walking.evaluate(*model, plain, 1 / 60.0f, skinning, boneToModel);
            plainHand.push_back(bone(c.moves));
            plainFoot.push_back(bone("foot.R"));
            gesturing.evaluate(*model, cues, 1 / 60.0f, skinning, boneToModel);
            hand.push_back(bone(c.moves));
            foot.push_back(bone("foot.R"));
            if (i == 45) {
                EXPECT_EQ(gesturing.gesturePlaying().clip, c.gesture);
                EXPECT_NEAR(gesturing.gesturePlaying().time, cues.gestureAge, 1e-5f);
            }
        }
        EXPECT_LT((hand[0] - plainHand[0]).length(), 1e-3f); // comes in from the walk's pose
        EXPECT_GT((hand[45] - plainHand[45]).length(), 0.1f);
        EXPECT_LT((hand[90] - plainHand[90]).length(), 1e-3f); // and is gone after its length
        EXPECT_TRUE(gesturing.gesturePlaying().clip.empty());
        for (int i = 0; i <= 90; i += 15)
            EXPECT_NEAR((foot[std::size_t(i)] - plainFoot[std::size_t(i)]).length(), 0, 1e-4f) << i;
        // No jump on the way in or out: a frame after the start and a frame before the end it has
        // hardly begun to move, or hardly still.
        EXPECT_LT((hand[1] - plainHand[1]).length(), 0.01f);
        EXPECT_LT((hand[89] - plainHand[89]).length(), 0.01f);
    }
}

TEST_F(CharacterAnimatorTest, ADeathPlaysFromTheMomentOfDeathAndStaysOnTheGround) {
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        CharacterAnimator a(clips);
        CharacterCues cues{"Idle"};
        step(a, cues, 0.2f);
        cues.dead = true;
        cues.deathVariant = variant;
        for (int i = 0; i < 180; ++i) {
            cues.deadFor += 1 / 60.0f;
            a.evaluate(*model, cues, 1 / 60.0f, skinning, boneToModel);
        }
        EXPECT_EQ(a.playing().clip, variant == 0 ? "death_a" : "death_b");
        EXPECT_LT(bone("head").y, 0.4f);
        EXPECT_GT(bone("head").y, 0.0f);
    }
}

TEST_F(CharacterAnimatorTest, AimingBendsTheSpineTowardsTheTarget) {
    CharacterAnimator level(clips), down(clips);
    CharacterCues cues{"Idle"};
    cues.aiming = true;
    step(level, cues, 1);
    const Vec3 head = bone("head");
    cues = {"Idle"};
    cues.aiming = true;
    cues.aimPitch = 30; // the target below
    step(down, cues, 1);
    EXPECT_LT(bone("head").y, head.y - 0.02f);
    EXPECT_GT(bone("head").z, head.z + 0.05f);
}

TEST(CharacterAnimatorSelect, TheStateAloneNamesTheClipAndItsTime) {
    CharacterClipSet set;
    set.states = {{"Attack", "fire", false, 0.1f, 0, 0.35f}};
    struct Case {
        CharacterCues cues;
        const char* clip;
        float time;
    } cases[] = {
        {{"Attack", 0.5f}, "fire", 0.15f},
        {{"Attack", 0.2f}, "fire", 0},
        {{"Run", 3}, "idle", 3},
        {{"Attack", 0.5f, 0, true, 3, 1.25f}, "death_b", 1.25f},
    };
    for (const Case& c : cases) {
        const PlayingClip p = CharacterAnimator::select(set, c.cues);
        EXPECT_EQ(p.clip, c.clip);
        EXPECT_NEAR(p.time, c.time, 1e-5f);
    }
}

TEST(CharacterAnimatorSelect, AGesturePlaysForItsLengthAndNotAfterADeath) {
    struct Case {
        float age;
        bool dead;
        const char* clip;
    } cases[] = {
        {0, false, "wave"}, {1.1f, false, "wave"}, {1.2f, false, ""}, {-0.1f, false, ""}, {0.5f, true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        CharacterCues cues{"Idle"};
        cues.gesture = "wave";
        cues.gestureAge = c.age;
        cues.gestureLength = 1.2f;
        cues.dead = c.dead;
        const PlayingClip p = CharacterAnimator::gesture(cues);
        EXPECT_EQ(p.clip, c.clip);
        if (!p.clip.empty()) {
            EXPECT_FLOAT_EQ(p.time, c.age);
        }
    }
}

} // namespace
} // namespace gw

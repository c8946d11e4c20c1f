// The kit's NPC side against a plain brain: the registry's closest-target query and group move, the
// damage component's hurt reactions and death, the spawner's hand-over, the attack's shot.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/anim/AnimationController.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/kits/shooter/BodyRemoval.h"
#include "platform/kits/shooter/NpcAttack.h"
#include "platform/kits/shooter/NpcBrain.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/kits/shooter/NpcRegistry.h"
#include "platform/kits/shooter/NpcSpawner.h"
#include "platform/kits/shooter/WaypointGroup.h"
#include "platform/kits/shooter/player_test_scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"

namespace gw {
namespace {

// The least a brain must be for the kit: fields the kit reads and writes, in the open.
class TestBrain : public Behaviour, public NpcBrain {
  public:
    int faction = 2;
    bool hunts = false, civilian = false, heard = false, damaged = false, ignoreFriendly = false;
    bool playerAttacked = false, spawned = false, leads = false, following = false, ordered = false;
    bool playerBehind = false;
    // Starting hurtAt at -100 keeps it apart from game time, so a test can tell whether a hit
    // stamped it.
    float sneak = 0.4f, eyeHeight = 0.4f, hurtAt = -100;
    Vec3 aim{}, post{};
    PlayerWalker* walker = nullptr;
    Handle<Object> target;
    NpcBrain* targetBrain = nullptr;
    bool targetsPlayer = false;
    NpcSpawner* spawner = nullptr;
    Handle<WaypointGroup> group;
    int firstWaypoint = 0, spawnCalls = 0;
    AudioClipPtr moveTo1, moveTo2;
    Handle<AudioSource> voice;

    // The way back from the NpcBrain interface to the component and its object; npcTargetNpc below
    // and the spawner tests reach the scene object through it.
    Behaviour& npcBehaviour() override { return *this; }
    int npcFaction() const override { return faction; }
    bool npcHuntsPlayer() const override { return hunts; }
    bool npcIsCivilian() const override { return civilian; }
    bool npcHeardPlayer() const override { return heard; }
    float npcSneakRangeFactor() const override { return sneak; }
    float npcEyeHeight() const override { return eyeHeight; }
    Vec3 npcEyePoint() const override { return transform().position() + Vec3{0, eyeHeight, 0}; }
    Vec3 npcAimPoint() const override { return aim; }
    PlayerWalker* npcPlayerWalker() const override { return walker; }
    // Clears targetBrain so that player and NPC targets exclude each other; npcTargetNpc does the
    // reverse. Without a walker the target handle becomes null while targetsPlayer is still set.
    void npcTargetPlayer(const char*) override {
        targetsPlayer = true;
        targetBrain = nullptr;
        target = walker ? &walker->object() : nullptr;
    }
    void npcTargetNpc(NpcBrain& other, const char*) override {
        targetsPlayer = false;
        targetBrain = &other;
        target = &other.npcBehaviour().object();
    }
    void npcSetAimPoint(Vec3 p) override { aim = p; }
    void npcHurtAt(float t) override { hurtAt = t; }
    bool npcDamaged() const override { return damaged; }
    bool npcIgnoresFriendlyFire() const override { return ignoreFriendly; }
    // The |= makes playerAttacked stick: a later hit from an NPC does not erase an earlier one
    // from the player. A test that reuses a brain has to reset it by hand.
    void npcMarkDamaged(bool byPlayer) override {
        damaged = true;
        playerAttacked |= byPlayer;
    }
    bool npcPlayerIsBehind() const override { return playerBehind; }
    bool npcSpawned() const override { return spawned; }
    bool npcCountsAsKill() const override { return !civilian; }
    NpcSpawner* npcSpawner() const override { return spawner; }
    // Only records what the spawner passes. firstWaypoint is kept exactly as given, neither
    // converted nor range-checked, so tests see the spawner's own numbering.
    void npcHandOver(NpcSpawner& s, bool hunt, WaypointGroup* g, int first) override {
        spawner = &s;
        hunts = hunt;
        spawned = true;
        group = g;
        firstWaypoint = first;
    }
    void npcSpawn() override { ++spawnCalls; }
    // Stores the run flag as the order flag, so a walking order would leave ordered false. The
    // tests that check ordered therefore also check that the kit asked for running.
    void npcGoToPosition(Vec3 p, bool run) override {
        post = p;
        ordered = run;
    }
    bool npcLeadsPlayer() const override { return leads; }
    bool npcFollowingOrOrdered() const override { return following || ordered; }
    void npcStopFollowing() override { following = false; }
    AudioClipPtr npcMoveToClip(bool first) const override { return first ? moveTo1 : moveTo2; }
    AudioSource* npcVoice() override { return voice.get(); }
};

// Shared base for the NPC tests: the player yard plus one registry. NPCs made through npc() are in
// the registry at once; a brain added by other means has to be registered by the test itself.
class NpcSide : public test::PlayerYard {
  protected:
    NpcSide() {
        Object& manager = create(kNpcRegistryObjectName);
        registry = &manager.addComponent<NpcRegistry>();
    }
    // Builds an NPC with a capsule, a voice and a brain, and registers it here because TestBrain
    // does not do so itself. The order of calls is the order in the registry's list, which decides
    // between equally near targets.
    TestBrain& npc(std::string name, Vec3 at, int faction = 2) {
        Object& o = create(std::move(name));
        o.setLayer(13);
        o.transform().setPosition(at);
        o.addComponent<CapsuleCollider>(0.4f, 1.8f);
        TestBrain& b = o.addComponent<TestBrain>();
        b.faction = faction;
        b.walker = &walker();
        b.voice = o.addComponent<AudioSource>();
        registry->add(b);
        return b;
    }
    NpcRegistry* registry = nullptr;
};

// The relation is pinned from the caller's side. Factions 1 and 2 are hostile to each other and to
// 3, but not to the unlisted 7 and 0; faction 3 is hostile even to 9, sparing only its own;
// callers 4 and 0 are hostile to neither faction they are tried against.
TEST(NpcRegistryFactions, HostilityTable) {
    struct Case {
        int caller, other;
        bool hostile;
    };
    const Case cases[] = {{1, 1, false}, {1, 2, true}, {1, 3, true},  {1, 7, false}, {2, 1, true},
                          {2, 2, false}, {2, 3, true}, {2, 0, false}, {3, 1, true},  {3, 2, true},
                          {3, 3, false}, {3, 9, true}, {4, 1, false}, {0, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(NpcRegistry::isHostile(c.caller, c.other), c.hostile) << c.caller << " vs " << c.other;
}

// A at z 25 and B at z 15 are both 5 from the caller at z 20, so only list order separates them.
// Friend is just 1 away and would win if faction were not checked.
TEST_F(NpcSide, NearestHostileWinsAndTheEarlierOneOnATie) {
    TestBrain& caller = npc("Caller", {0, 0, 20}, 1);
    TestBrain& a = npc("A", {0, 0, 25}, 2);
    TestBrain& b = npc("B", {0, 0, 15}, 3);
    npc("Friend", {0, 0, 21}, 1);
    registry->findClosestTarget(caller.object(), caller, caller.transform().position(), 30, 1);
    EXPECT_EQ(caller.targetBrain, &a) << "equal distance: the earlier in the list";
    EXPECT_EQ(caller.aim, a.npcEyePoint());
    EXPECT_FALSE(caller.targetsPlayer) << "faction 1 is never offered the player";

    // Now B is 3 away against 5 for A, so distance has to overrule list order.
    b.transform().setPosition({0, 0, 17});
    stepFrames(1); // the query sees positions as they were at the frame's first query
    registry->findClosestTarget(caller.object(), caller, caller.transform().position(), 30, 1);
    EXPECT_EQ(caller.targetBrain, &b);

    // Out of range: nothing changes, the previous target stays.
    registry->findClosestTarget(caller.object(), caller, caller.transform().position(), 2, 1);
    // With range 2, B at distance 3 is too far and Friend at distance 1 is not hostile. A query
    // that finds nobody must leave the brain alone instead of clearing its target.
    EXPECT_EQ(caller.targetBrain, &b);
}

// The grid must answer what a walk over the whole list answers, however the NPCs are spread: the
// nearest hostile closer than the range, the earlier of equally near ones, never the caller itself.
TEST_F(NpcSide, TheGridAnswersAsAWalkOverTheListWould) {
    // One way of spreading the NPCs. place gets the shared random source and the NPC's index; the
    // index lets a layout single out one NPC.
    struct Layout {
        const char* name;
        std::function<Vec3(Random&, int)> place;
    };
    const std::vector<Layout> layouts = {
        {"a square",
         [](Random& r, int) {
             return Vec3{r.range(-100.f, 100.f), 0, r.range(-100.f, 100.f)};
         }},
        {"a line",
         [](Random& r, int) {
             return Vec3{r.range(-150.f, 150.f), r.range(0.f, 8.f), 3};
         }},
        {"a few spots, many ties",
         [](Random& r, int) {
             // Truncating the draw before multiplying puts the NPCs on a few x values, 0, 4, 8, so
             // the 150 share positions and many answers hang on the tie rule.
             return Vec3{float(int(r.range(0.f, 3.f)) * 4), 0, 0};
         }},
        {"one far outlier",
         [](Random& r, int i) {
             // One NPC thousands of units away stretches the occupied area while the others stay
             // within 40 by 40, an extreme case for a grid fitted to the bounds.
             return i == 7 ? Vec3{5000, 0, -3000} : Vec3{r.range(0.f, 40.f), 0, r.range(0.f, 40.f)};
         }},
    };
    // A fixed seed repeats the same positions and queries on each run, so a failing query number
    // can be reproduced.
    Random random(11);
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::vector<TestBrain*> brains;
        for (int i = 0; i < 150; ++i) {
            Object& o = create("N" + std::to_string(i));
            o.transform().setPosition(layout.place(random, i));
            TestBrain& b = o.addComponent<TestBrain>();
            // Factions cycle 1, 2, 3 with the index, 50 of each in 150. The query loop relies on
            // this cycle when it picks callers.
            b.faction = 1 + i % 3;
            registry->add(b);
            brains.push_back(&b);
        }
        // Starts a new frame before querying, since the registry answers from positions taken at a
        // frame's first query.
        stepFrames(1);
        // The reference answer. best starts at the range and the comparison is strict, so an NPC
        // exactly at the range is refused, and a later one at equal distance cannot replace an
        // earlier one. brains has the registration order, so ties fall the same way as in the
        // registry.
        const auto walk = [&](const Object* exclude, Vec3 at, float range, int faction) {
            float best = range;
            NpcBrain* chosen = nullptr;
            for (TestBrain* b : brains) {
                const float d = distance(at, b->transform().position());
                if (&b->object() != exclude && d < best && NpcRegistry::isHostile(faction, b->faction))
                    best = d, chosen = b;
            }
            return chosen;
        };
        // The remainders of q mix the inputs. Even queries start at an NPC, which is excluded,
        // with range 3 or 1000; odd ones start at a free point, often outside the crowd, with
        // range 30 or infinity. As 150 is divisible by 3, faction 1 + q % 3 is also the faction of
        // the chosen caller.
        for (int q = 0; q < 300; ++q) {
            const bool fromAnNpc = q % 2 == 0;
            TestBrain* caller = brains[static_cast<std::size_t>(q) % brains.size()];
            const Vec3 at = fromAnNpc ? caller->transform().position()
                                      : Vec3{random.range(-400.f, 400.f), 0, random.range(-400.f, 400.f)};
            const Object* exclude = fromAnNpc ? &caller->object() : nullptr;
            const float range = std::array<float, 4>{3, 30, 1000, INFINITY}[static_cast<std::size_t>(q) % 4];
            const int faction = 1 + q % 3;
            ASSERT_EQ(registry->closestHostile(exclude, at, range, faction),
                      walk(exclude, at, range, faction))
                << "query " << q << " at " << at.x << ", " << at.z << " range " << range;
        }
        for (TestBrain* b : brains)
            engine.destroy(b->object());
        // Lets the destroyed NPCs go before the next layout registers its own; brains starts empty
        // for each layout, so leftovers in the registry would have no counterpart in the reference
        // walk.
        stepFrames(1);
    }
}

// Near, 2 away, is destroyed, so the answer must be Far at 6, and the live count is the caller
// plus Far. For a civilian the target changes but the aim point does not, unlike the ordinary
// caller above, whose aim moves to the target's eye point.
TEST_F(NpcSide, DeadEntriesAreSkippedAndACivilianKeepsItsAimPoint) {
    TestBrain& caller = npc("Caller", {0, 0, 20}, 3);
    TestBrain& near = npc("Near", {0, 0, 22}, 1);
    TestBrain& far = npc("Far", {0, 0, 26}, 2);
    engine.destroy(near.object());
    stepFrames(1);
    EXPECT_EQ(registry->liveCount(), 2u);
    caller.civilian = true;
    caller.aim = {9, 9, 9};
    rig.player->transform().setPosition({0, 1, -40}); // out of reach
    registry->findClosestTarget(caller.object(), caller, caller.transform().position(), 30, 3);
    EXPECT_EQ(caller.targetBrain, &far);
    EXPECT_EQ(caller.aim, (Vec3{9, 9, 9}));
}

TEST_F(NpcSide, PlayerIsNoticedWithinTheSneakRanges) {
    struct Case {
        const char* stance;
        float distance;
        bool heard;
        bool noticed;
    };
    // With range 30 and the brain's sneak factor 0.4, the crouch rows lie on either side of 12.
    // The prone limit is held between 8.9 and 10. The standing rows show the range itself is
    // exclusive: 29.9 is noticed, 30 is not.
    const Case cases[] = {
        {"crouch", 10, false, true},  {"crouch", 13, false, false},  {"prone", 10, false, false},
        {"prone", 8.9f, false, true}, {"stand", 29.9f, false, true}, {"stand", 30, false, false},
        {"prone", 20, true, true}, // once heard, stances do not hide the player
    };
    TestBrain& caller = npc("Caller", {0, 0, 0}, 2);
    for (const Case& c : cases) {
        // The string_view makes this compare text; comparing two const char pointers would compare
        // addresses.
        walker().crouched = std::string_view(c.stance) == "crouch";
        walker().prone = std::string_view(c.stance) == "prone";
        rig.player->transform().setPosition({0, 1, c.distance});
        // A query that notices nobody leaves the earlier target in place, so without this reset
        // one noticed row would make the following unnoticed rows fail.
        caller.targetsPlayer = false;
        caller.heard = c.heard;
        // The query point has the player's height, 1, so the distance is exactly the row's value
        // with no vertical part.
        registry->findClosestTarget(caller.object(), caller, {0, 1, 0}, 30, 2);
        EXPECT_EQ(caller.targetsPlayer, c.noticed) << c.stance << " at " << c.distance;
    }
}

TEST_F(NpcSide, PlayerOnlyWhenNearerThanTheBestNpcAndAlwaysForAHunter) {
    TestBrain& caller = npc("Caller", {0, 1, 0}, 2);
    TestBrain& enemy = npc("Enemy", {0, 1, 5}, 1);
    rig.player->transform().setPosition({0, 1, 10});
    registry->findClosestTarget(caller.object(), caller, {0, 1, 0}, 30, 2);
    EXPECT_EQ(caller.targetBrain, &enemy);
    EXPECT_FALSE(caller.targetsPlayer);

    // Hunting overrides nearness: the player at 10 is now chosen over the enemy at 5, and the NPC
    // target from the first query has to be dropped.
    caller.hunts = true;
    registry->findClosestTarget(caller.object(), caller, {0, 1, 0}, 30, 2);
    EXPECT_TRUE(caller.targetsPlayer);
    EXPECT_EQ(caller.targetBrain, nullptr);
}

// Three NPCs must stay put, each for a different reason: Led is following but leads the player,
// Enemy is following but belongs to faction 2, and Staying is not following. Only First and Second
// qualify.
TEST_F(NpcSide, GroupMoveSendsFollowingCompanionsAndOnlyTheFirstSpeaks) {
    const AudioClipPtr clip = synth::voiceLine(synth::VoiceLine::MovingOut);
    TestBrain& leader = npc("Led", {0, 0, 2}, 1);
    leader.following = true;
    leader.leads = true;
    TestBrain& enemy = npc("Enemy", {0, 0, 3}, 2);
    enemy.following = true;
    TestBrain& staying = npc("Staying", {0, 0, 4}, 1);
    TestBrain& first = npc("First", {0, 0, 5}, 1);
    TestBrain& second = npc("Second", {0, 0, 6}, 1);
    first.following = second.following = true;
    // Both companions get both clips, so Second's silence can only come from the rule that one
    // voice answers, not from having nothing to say.
    first.moveTo1 = first.moveTo2 = second.moveTo1 = second.moveTo2 = clip;

    registry->groupMove({7, 0, 7});
    for (TestBrain* moved : {&first, &second}) {
        EXPECT_EQ(moved->post, (Vec3{7, 0, 7}));
        EXPECT_TRUE(moved->ordered);
        EXPECT_FALSE(moved->following);
    }
    for (TestBrain* kept : {&leader, &enemy, &staying})
        EXPECT_FALSE(kept->ordered) << kept->name();
    EXPECT_EQ(first.voice->clip(), clip);
    EXPECT_EQ(first.voice->spatialBlend(), 0);
    EXPECT_EQ(second.voice->clip(), nullptr);
}

// A faction 2 soldier who takes the damage, with one NPC of a hostile faction and one of his own
// as possible attackers. The tests count on his starting with 100 hit points.
class NpcDamageTest : public NpcSide {
  protected:
    NpcDamageTest() {
        soldier = &npc("Soldier", {0, 0, 10}, 2);
        damage = &soldier->object().addComponent<NpcDamage>();
        other = &npc("Other", {0, 0, 20}, 3);
        mate = &npc("Mate", {0, 0, 30}, 2);
    }
    TestBrain* soldier = nullptr;
    TestBrain* other = nullptr;
    TestBrain* mate = nullptr;
    NpcDamage* damage = nullptr;
};

TEST_F(NpcDamageTest, HurtReactionsFollowTheSixtyFivePercentRule) {
    enum class By { Player, Enemy, Mate, Nobody };
    struct Case {
        const char* what;
        float hitPointsBefore;
        By by;
        DamageKind kind;
        bool ignoreFriendly, alreadyDamaged, hunting;
        bool turns;
    };
    // Each hit costs 5: from 70 he drops to 65 and does not turn, from 64 to 59 he can. Below the
    // threshold he turns only on the player or a hostile NPC, and not for an explosion, when
    // ignoring friendly fire, when already damaged or while hunting.
    const Case cases[] = {
        {"still above 65% before the hit", 70, By::Player, DamageKind::Bullet, false, false, false, false},
        {"below 65%, the player", 64, By::Player, DamageKind::Bullet, false, false, false, true},
        {"an explosion", 64, By::Player, DamageKind::Explosion, false, false, false, false},
        {"no attacker", 64, By::Nobody, DamageKind::Fall, false, false, false, false},
        {"friendly fire ignored", 64, By::Player, DamageKind::Bullet, true, false, false, false},
        {"an NPC of another faction", 64, By::Enemy, DamageKind::Melee, false, false, false, true},
        {"an NPC of its own faction", 64, By::Mate, DamageKind::Bullet, false, false, false, false},
        {"already turned", 64, By::Enemy, DamageKind::Bullet, false, true, false, false},
        {"hunting", 64, By::Player, DamageKind::Bullet, false, false, true, false},
    };
    for (const Case& c : cases) {
        damage->hitPoints = c.hitPointsBefore;
        soldier->damaged = c.alreadyDamaged;
        soldier->ignoreFriendly = c.ignoreFriendly;
        soldier->hunts = c.hunting;
        soldier->playerAttacked = soldier->targetsPlayer = false;
        soldier->targetBrain = nullptr;
        // No frame passes between rows, so game time stands still. Without this reset the stamp of
        // the previous row would satisfy the hurtAt check even if this hit wrote nothing.
        soldier->hurtAt = -100;
        Object* attacker = c.by == By::Player  ? rig.player
                           : c.by == By::Enemy ? &other->object()
                           : c.by == By::Mate  ? &mate->object()
                                               : nullptr;
        damage->applyDamage(5, {}, attacker, c.kind);
        EXPECT_FLOAT_EQ(damage->hitPoints, c.hitPointsBefore - 5) << c.what;
        // Expected in each row, including those where he does not turn: noting the time of a hit
        // is separate from choosing whom to fight.
        EXPECT_FLOAT_EQ(soldier->hurtAt, static_cast<float>(engine.time().time)) << c.what;
        EXPECT_EQ(soldier->damaged, c.turns || c.alreadyDamaged) << c.what;
        const bool turnedOnPlayer = c.turns && c.by == By::Player;
        EXPECT_EQ(soldier->targetsPlayer, turnedOnPlayer) << c.what;
        EXPECT_EQ(soldier->playerAttacked, turnedOnPlayer) << c.what;
        EXPECT_EQ(soldier->targetBrain, c.turns && c.by == By::Enemy ? other : nullptr) << c.what;
    }
}

TEST_F(NpcDamageTest, SneakAttackFromBehindHurtsMore) {
    soldier->playerBehind = true;
    damage->applyDamage(10, {}, rig.player, DamageKind::Melee);
    EXPECT_FLOAT_EQ(damage->hitPoints, 100 - 10 * damage->sneakAttackFactor);
    // playerBehind is still true here, yet a hit from another NPC costs the plain 10: the factor
    // belongs to the player's attack, not to the victim's state alone.
    damage->applyDamage(10, {}, &other->object(), DamageKind::Melee);
    EXPECT_FLOAT_EQ(damage->hitPoints, 100 - 10 * damage->sneakAttackFactor - 10);
}

TEST_F(NpcDamageTest, DeathTakesTheNpcOutAndHandsTheBodyToTheHookOnce) {
    Object& body = soldier->object();
    auto& agent = body.addComponent<NavAgent>();
    auto& capsule = *body.getComponent<CapsuleCollider>();
    auto& attack = body.addComponent<NpcAttack>();
    Object& flash = scene->createObject("Flash", body);
    attack.muzzleFlash = flash;
    // Lit before the killing hit, so that the later check proves death puts the flash out.
    flash.setActive(true);
    auto& animator = body.addComponent<AnimationController>();
    NpcSpawner& spawner = create("Spawner").addComponent<NpcSpawner>();
    spawner.npcTemplate = [](Scene&) -> Object& { throw std::logic_error("not used"); };
    int routineSteps = 0;
    // The lambda captures nothing and takes the counter as a parameter. A coroutine keeps its
    // parameters in its own frame, whereas captures would live in the temporary lambda, which is
    // gone before the routine resumes.
    soldier->startRoutine(
        [](int& steps) -> Routine {
            for (;;) {
                ++steps;
                co_await NextFrame{};
            }
        }(routineSteps),
        "Watch");
    std::vector<Object*> removed;
    registry->bodyRemovedHook = [&removed](Object& o) { removed.push_back(&o); };

    // 150 against 100 hit points: the remainder must read 0, not -50. The components are checked
    // before any frame is stepped, so the shutdown has to happen inside this call.
    damage->applyDamage(150, {}, rig.player, DamageKind::Bullet);
    EXPECT_TRUE(damage->dead);
    EXPECT_EQ(damage->hitPoints, 0);
    EXPECT_FALSE(registry->contains(*soldier));
    EXPECT_FALSE(agent.isEnabled());
    EXPECT_FALSE(capsule.isEnabled());
    EXPECT_FALSE(animator.isEnabled());
    EXPECT_FALSE(attack.isEnabled());
    EXPECT_FALSE(flash.activeSelf());
    EXPECT_FALSE(soldier->isEnabled());
    EXPECT_EQ(engine.routines().countOf(static_cast<Behaviour*>(soldier)), 0u);
    // Taken right after death; if the routine survived, the frames stepped below would raise the
    // counter past it.
    const int stepsAtDeath = routineSteps;

    BodyRemoval* removal = body.getComponent<BodyRemoval>();
    ASSERT_NE(removal, nullptr);
    EXPECT_TRUE(removal->isEnabled());
    EXPECT_TRUE(removed.empty()) << "the hook runs when the removal first runs";
    stepFrames(2);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], &body);
    EXPECT_EQ(routineSteps, stepsAtDeath);

    damage->applyDamage(10, {}, rig.player, DamageKind::Bullet); // a dead body takes no more
    EXPECT_EQ(damage->hitPoints, 0);
    // The half second is a margin past the lifetime. The hook count must still be 1, so neither
    // the extra hit nor the final removal reports the body again.
    stepSeconds(removal->bodyLifetime + 0.5f);
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(scene->find("Soldier", true), nullptr) << "the body is gone after its lifetime";
}

TEST_F(NpcDamageTest, ACivilianKeepsItsWeaponComponentAndASpawnedOneLeavesItsSpawner) {
    auto& attack = soldier->object().addComponent<NpcAttack>();
    // Set on the damage component alone; the brain's own civilian flag stays false. The attack
    // component must then outlive death, where the soldier in the previous test had his disabled.
    damage->civilian = true;
    NpcSpawner& spawner = create("Spawner").addComponent<NpcSpawner>();
    spawner.npcTemplate = [this](Scene& s) -> Object& {
        Object& o = s.createObject("Spawned");
        o.setActive(false);
        o.addComponent<TestBrain>().walker = &walker();
        return o;
    };
    NpcBrain* spawned = spawner.spawnNpc();
    ASSERT_NE(spawned, nullptr);
    NpcDamage& spawnedDamage = spawned->npcBehaviour().object().addComponent<NpcDamage>();
    EXPECT_EQ(spawner.liveCount(), 1u);
    // The brain learned its spawner through npcHandOver, and the damage component was added only
    // after spawning. Death has to free the spawner's place at once, with no frame in between.
    spawnedDamage.applyDamage(500, {}, nullptr, DamageKind::Cheat);
    EXPECT_EQ(spawner.liveCount(), 0u);

    damage->applyDamage(500, {}, nullptr, DamageKind::Cheat);
    EXPECT_TRUE(attack.isEnabled());
}

// A spawner turned 90 degrees with a route of two waypoints. Its template returns an inactive
// object, so the tests can see that the spawner places the NPC and then activates it.
class NpcSpawnerTest : public NpcSide {
  protected:
    NpcSpawnerTest() {
        Object& groupObject = create("Route");
        group = &groupObject.addComponent<WaypointGroup>();
        for (Vec3 p : {Vec3{10, 0, 0}, Vec3{10, 0, 10}}) {
            Object& wp = create("Waypoint");
            wp.transform().setPosition(p);
            group->wayPoints.push_back(wp);
        }
        Object& o = create("Spawner");
        o.transform().setPositionAndRotation({5, 0, -5}, Quat::euler(0, 90, 0));
        spawner = &o.addComponent<NpcSpawner>();
        spawner->waypointGroup = *group;
        // Counted from 1: with two waypoints, 2 means the last one, at {10, 0, 10}, as the
        // hand-over test expects.
        spawner->firstWaypoint = 2;
        spawner->npcTemplate = [this](Scene& s) -> Object& {
            Object& npc = s.createObject("Spawned");
            npc.setActive(false);
            TestBrain& brain = npc.addComponent<TestBrain>();
            brain.walker = &walker();
            brain.hurtAt = -1; // marks that the template ran
            return npc;
        };
    }
    WaypointGroup* group = nullptr;
    NpcSpawner* spawner = nullptr;
};

TEST_F(NpcSpawnerTest, HandsTheNewNpcOverAndSendsItToItsWaypointOrThePlayer) {
    // The cast down from NpcBrain is valid because the template puts a TestBrain on each NPC it
    // makes.
    auto* brain = static_cast<TestBrain*>(spawner->spawnNpc());
    ASSERT_NE(brain, nullptr);
    const Transform& t = brain->transform();
    EXPECT_EQ(t.position(), (Vec3{5, 0, -5}));
    EXPECT_NEAR(t.eulerAngles().y, 90, 1e-3f);
    EXPECT_TRUE(brain->object().activeInHierarchy());
    EXPECT_EQ(brain->spawner, spawner);
    EXPECT_TRUE(brain->spawned);
    EXPECT_FALSE(brain->hunts);
    EXPECT_EQ(brain->group.get(), group);
    EXPECT_EQ(brain->firstWaypoint, 2);
    EXPECT_EQ(brain->spawnCalls, 1);
    EXPECT_EQ(brain->post, (Vec3{10, 0, 10}));
    EXPECT_TRUE(brain->ordered);

    spawner->huntPlayer = true;
    // A hunter is sent to where the player stands at spawning, in place of the waypoint that the
    // spawner still has set.
    rig.player->transform().setPosition({-3, 1, 4});
    auto* hunter = static_cast<TestBrain*>(spawner->spawnNpc());
    EXPECT_TRUE(hunter->hunts);
    EXPECT_EQ(hunter->post, (Vec3{-3, 1, 4}));
}

// Each wait is longer than the 1 second interval, so when no NPC appears it is a limit that holds
// it back: first the one allowed alive, later the total of two.
TEST_F(NpcSpawnerTest, SpawnsOnItsOwnWithinItsLimits) {
    spawner->maxActive = 1;
    spawner->totalSpawns = 2;
    spawner->spawnInterval = 1;
    stepFrames(2);
    EXPECT_EQ(spawner->spawnedTotal, 1);
    stepSeconds(2);
    EXPECT_EQ(spawner->spawnedTotal, 1) << "one alive at a time";
    // Frees places without destroying anything: the NPCs stay in the scene and only the spawner
    // stops counting them. The spawned flag picks out those that went through a hand-over.
    auto forgetAll = [this] {
        std::vector<TestBrain*> brains;
        engine.findObjectsOfType<TestBrain>(brains);
        for (TestBrain* b : brains)
            if (b->spawned) spawner->forget(*b);
    };
    forgetAll();
    stepSeconds(2);
    EXPECT_EQ(spawner->spawnedTotal, 2);
    forgetAll();
    stepSeconds(3);
    EXPECT_EQ(spawner->spawnedTotal, 2) << "no more than the total";

    spawner->npcTemplate = nullptr;
    // A direct call without a template must give null and log the reason, so callers have to check
    // the result.
    EXPECT_EQ(spawner->spawnNpc(), nullptr);
    EXPECT_TRUE(log.contains("no NPC template"));
}

TEST_F(NpcSide, AttackHitsTheTargetButNotItsOwnParts) {
    TestBrain& shooter = npc("Shooter", {0, 0, 5}, 2);
    Object& gun = scene->createObject("Gun", shooter.object());
    // The gun lies on the line of fire, between the shooter at z 5 and the target at z 15, at the
    // same height of 0.4. A shot that did not skip the shooter's children would stop there.
    gun.transform().setPosition({0, 0.4f, 5.6f});
    gun.addComponent<BoxCollider>(Vec3{0.2f, 0.2f, 0.4f});
    test::TargetBox& box = target({0, 0.4f, 15});
    NpcAttack& attack = shooter.object().addComponent<NpcAttack>();
    attack.spread = 0;
    Object& flash = scene->createObject("Flash", shooter.object());
    attack.muzzleFlash = flash;
    stepFrames(1);
    EXPECT_FALSE(flash.activeSelf());

    // fire() takes no target; the shot goes where the brain's aim point lies.
    shooter.aim = {0, 0.4f, 15};
    attack.fire();
    EXPECT_EQ(box.hits, 1);
    EXPECT_EQ(box.lastAttacker, &shooter.object());
    EXPECT_EQ(box.lastKind, DamageKind::Bullet);
    EXPECT_FLOAT_EQ(box.hitPoints, 100 - attack.damage);
    EXPECT_TRUE(flash.activeSelf());
    stepFrames(5);
    EXPECT_FALSE(flash.activeSelf());

    attack.spread = 5;
    for (int i = 0; i < 20; ++i) {
        attack.fire();
        // Spread is random, hence 20 shots. The aim runs straight along +z, so the angle to
        // forward is the deviation itself; the extra 0.01 degrees allows for rounding.
        EXPECT_LE(angleBetween(attack.lastShotDirection, Vec3::forward()), 5.01f);
    }
}

} // namespace
} // namespace gw

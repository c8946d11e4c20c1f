// Commands to companions (the player's use action, rapid presses and jokes, group moves), ordered posts,
// faction changes and move-trigger chains, on the walled yard.
#include <cmath>
#include <string>
#include <vector>

#include "npc_scene.h"
#include "platform/kits/shooter/NpcMoveTrigger.h"
#include "platform/math/MathUtil.h"

namespace gw::test {
namespace {

// The samples hold a constant 0.1, and their number is the length times the sample rate, cut to a
// whole number. Tests tell clips apart by pointer, not by name, so the result has to be kept for a
// later comparison.
AudioClipPtr clip(const char* name, float seconds) {
    return AudioClip::create(name, 1,
                             std::vector<float>(static_cast<std::size_t>(seconds * kAudioSampleRate), 0.1f));
}

class NpcCommands : public NpcYard {
  protected:
    // A companion with every reply set; `jokeSeconds` 0 leaves it without a joke.
    AI& companion(std::string name, Vec3 at, float jokeSeconds = 0) {
        return npc(std::move(name), at, 0, [&](AI& b) {
            b.followOnUse = true;
            b.stayFx1 = stay1;
            b.stayFx2 = stay2;
            b.followFx1 = follow1;
            b.followFx2 = follow2;
            b.moveToFx1 = moveTo1;
            b.moveToFx2 = moveTo2;
            if (jokeSeconds > 0) b.jokeFx = clip("joke", jokeSeconds);
        });
    }

    // Points the crosshair at `p` and presses the use action for one frame.
    void useAt(Vec3 p) {
        // Yaw is measured from +z towards +x, which is why x comes first in atan2, and the pitch
        // is positive downwards. A flat offset of (6, 0, -5) gives a yaw of about 130 degrees. The
        // angles start at the camera, not at the player's body, because the crosshair follows the
        // camera.
        const Vec3 d = p - rig.camera->transform().position();
        const float yaw = std::atan2(d.x, d.z) * math::kRad2Deg;
        const float down = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * math::kRad2Deg;
        rig.look->lookAt(yaw, down);
        // The press waits two frames after the aim, so the use action is judged with the new view
        // and not the old one.
        stepFrames(2);
        engine.input().tap("use");
        stepFrames(1);
    }

    // Which of the two replies gets played is left open, so a check accepts either. A null clip
    // fails, which makes silence count as a missing reply.
    static bool isOneOf(const AudioClipPtr& c, const AudioClipPtr& a, const AudioClipPtr& b) {
        return c && (c == a || c == b);
    }

    AudioClipPtr stay1 = clip("stay1", 0.5f), stay2 = clip("stay2", 0.5f);
    AudioClipPtr follow1 = clip("follow1", 0.5f), follow2 = clip("follow2", 0.5f);
    AudioClipPtr moveTo1 = clip("moveTo1", 0.5f), moveTo2 = clip("moveTo2", 0.5f);
};

TEST_F(NpcCommands, UseTogglesAFollowerToStayAndBackAndAGroupMoveSendsBothToThePointedSpot) {
    AI& first = companion("Mate1", {3, 0, -35});
    AI& second = companion("Mate2", {-3, 0, -35});
    stepSeconds(1);
    ASSERT_TRUE(first.followPlayer);
    ASSERT_TRUE(second.followPlayer);

    // Emptying the source first means that a clip found after the press must come from this press
    // and not from an earlier reply.
    first.vocalFx->setClip(nullptr);
    // An NPC's position is at its feet and its capsule is 1.8 m high, so one metre up aims at the
    // body instead of the ground.
    useAt(position(first) + Vec3{0, 1, 0});
    EXPECT_FALSE(first.followPlayer) << "told to stay";
    EXPECT_TRUE(second.followPlayer);
    EXPECT_TRUE(isOneOf(first.vocalFx->clip(), stay1, stay2));
    EXPECT_EQ(first.vocalFx->spatialBlend(), 1.0f);
    const Vec3 post = first.startPosition;
    EXPECT_LT(distance(flat(post), flat(position(first))), 0.01f) << "it stays where it was told";

    stepSeconds(2.1f);
    const Vec3 toPlayer = flat(rig.player->transform().position() - position(first)).normalized();
    // A dot product of 0.98 allows about 11 degrees between its facing and the direction to the
    // player.
    EXPECT_GT(dot(first.transform().forward(), toPlayer), 0.98f) << "it turned to the player";

    placePlayer({-10, 1.05f, -45});
    stepSeconds(4);
    EXPECT_LT(distance(flat(position(first)), flat(post)), 0.5f) << "the one told to stay holds its spot";
    EXPECT_LT(distance(flat(position(second)), {-10, 0, -45}), 3.0f) << "the other follows";

    // Back beside it, with the other companion coming up from the far side (not in the line of sight).
    const Vec3 standHere = flat(post) + Vec3{0, 1.05f, -4};
    // The first companion now has to see the player 4 m away, so the later limit of 3 m can be met
    // only if it really starts following again.
    placePlayer(standHere);
    stepSeconds(4);
    first.vocalFx->setClip(nullptr);
    useAt(position(first) + Vec3{0, 1, 0});
    EXPECT_TRUE(first.followPlayer);
    // A press on a companion must toggle that one alone. If it were taken as a press on the
    // ground, the group move would have set this flag on the other.
    EXPECT_FALSE(second.orderedMove);
    EXPECT_TRUE(isOneOf(first.vocalFx->clip(), follow1, follow2));
    stepSeconds(2);
    ASSERT_LT(distance(flat(position(first)), flat(standHere)), 3.0f) << "following again (it stood 4 m off)";

    first.vocalFx->setClip(nullptr);
    second.vocalFx->setClip(nullptr);
    const Vec3 spot = flat(standHere) + Vec3{6, 0, -5}; // on the ground, clear of both
    useAt(spot);
    for (AI* mate : {&first, &second}) {
        SCOPED_TRACE(mate->name());
        EXPECT_TRUE(mate->orderedMove);
        EXPECT_FALSE(mate->followPlayer);
        // The ordered point replaces the old post in startPosition, which is the place a companion
        // goes back to or holds once it no longer follows.
        EXPECT_LT(distance(flat(mate->startPosition), flat(spot)), 0.1f);
    }
    EXPECT_TRUE(isOneOf(first.vocalFx->clip(), moveTo1, moveTo2)) << "the first one answers";
    EXPECT_EQ(first.vocalFx->spatialBlend(), 0.0f) << "heard everywhere";
    EXPECT_FALSE(second.vocalFx->clip()) << "only the first speaks";
    EXPECT_TRUE(stepUntil(8, [&] {
        return distance(flat(position(first)), flat(spot)) < 2.5f &&
               distance(flat(position(second)), flat(spot)) < 2.5f;
    }));
    // With the player gone elsewhere, a companion that still followed would leave the spot within
    // these three seconds.
    placePlayer({10, 1.05f, -40});
    stepSeconds(3);
    EXPECT_LT(distance(flat(position(first)), flat(spot)), 2.5f) << "an ordered companion holds the point";
}

TEST_F(NpcCommands, PressesWithinHalfASecondCountForTheJokeButDoNotToggle) {
    AI& mate = companion("Mate", {0, 0, -36}, 3.0f);
    // Without its agent the companion stays where it is, so presses and time alone decide what
    // happens here.
    mate.agent->setEnabled(false);
    stepSeconds(1);
    const float step = 0.4f;
    // Time passes in frames of 0.1 s, so 0.4 s is four frames; rounding keeps a float quotient
    // just under 4 from losing one. The command is called directly, without aiming, and the clip
    // is cleared after the wait so that what is found afterwards belongs to this press.
    auto pressAfter = [&](float seconds) {
        stepFrames(static_cast<int>(std::lround(seconds / 0.1f)), 0.1f);
        mate.vocalFx->setClip(nullptr);
        mate.CommandNPC();
    };

    pressAfter(0);
    EXPECT_FALSE(mate.followPlayer) << "first press: stay";
    EXPECT_TRUE(isOneOf(mate.vocalFx->clip(), stay1, stay2));
    // Integer division pairs the presses: 2 gives 1, still staying; 3 and 4 give 2, following; 5
    // gives 3, staying again. The odd presses therefore toggle, while the joke count grows by one
    // on both kinds.
    for (int press = 2; press <= 33; ++press) {
        pressAfter(step);
        // A toggle needs half a second since the last one: every other press at 0.4 s.
        ASSERT_EQ(mate.followPlayer, (press + 1) / 2 % 2 == 0) << press;
        ASSERT_EQ(mate.jokeCount, press);
    }
    EXPECT_NE(mate.vocalFx->clip(), mate.jokeFx);
    pressAfter(step);
    EXPECT_EQ(mate.vocalFx->clip(), mate.jokeFx) << "the 34th press tells the joke";
    EXPECT_EQ(mate.jokeCount, 0);
    EXPECT_FLOAT_EQ(mate.jokePlaying, now());

    const bool before = mate.followPlayer;
    // Press 33 was the last toggle and press 34 came too soon for one. This is press 35, 0.8 s
    // after that toggle, so it switches again, and the count that the joke set back to 0 becomes
    // 1.
    pressAfter(step);
    EXPECT_NE(mate.followPlayer, before) << "the toggle still happens during the joke";
    EXPECT_FALSE(mate.vocalFx->clip()) << "no reply while the joke plays";
    EXPECT_EQ(mate.jokeCount, 1);
    pressAfter(step);
    EXPECT_EQ(mate.jokeCount, 2);
    pressAfter(0.6f);
    EXPECT_EQ(mate.jokeCount, 0) << "a pause over half a second resets the count without counting";
    // The joke began 0.4 + 0.4 + 0.6 + 3.0 = 4.4 s before this press and lasts 3 s, so it no
    // longer holds back a reply.
    pressAfter(3.0f);
    EXPECT_TRUE(mate.vocalFx->clip()) << "the joke is over: replies again";
}

TEST_F(NpcCommands, OnlyFollowOnUseFriendsTakeCommands) {
    struct Case {
        const char* what;
        int faction;
        bool followOnUse;
        bool accepts;
    };
    const Case cases[] = {{"companion", 1, true, true},
                          {"enemy", 2, true, false},
                          {"friend not following on use", 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AI& brain = npc(c.what, {0, 0, -34}, 0, [&](AI& b) {
            b.followOnUse = c.followOnUse;
            b.factionNum = c.faction;
            b.jokeFx = clip("joke", 1);
        });
        stepSeconds(1);
        // The state before the press is read, not assumed, because the cases need not start out
        // following. What counts is whether the press changes it.
        const bool following = brain.followPlayer;
        brain.vocalFx->setClip(nullptr);
        useAt(position(brain) + Vec3{0, 1, 0});
        EXPECT_EQ(brain.acceptsPlayerCommand(), c.accepts);
        EXPECT_EQ(brain.followPlayer != following, c.accepts);
        EXPECT_EQ(brain.jokeCount, c.accepts ? 1 : 0);
        // The body has to be gone before the next case puts another on the same spot, or the
        // crosshair could meet the wrong one.
        engine.destroy(brain.object());
        stepFrames(1);
    }
}

TEST_F(NpcCommands, GoToPositionWithoutRunningWalksAWatcherToItsNewPost) {
    AI& watcher = npc("Watcher", {10, 0, 0});
    stepSeconds(1);
    const Vec3 post{10, 0, 12};
    watcher.GoToPosition(post, false);
    EXPECT_TRUE(watcher.cancelRotate);
    EXPECT_FALSE(watcher.orderedMove);
    stepSeconds(0.5f);
    EXPECT_EQ(watcher.speedAmt, watcher.walkSpeed);
    EXPECT_EQ(animState(watcher), 1) << "walking";
    ASSERT_TRUE(stepUntil(20, [&] { return distance(flat(position(watcher)), flat(post)) < 2.5f; }));
    stepSeconds(1);
    // The comparison is exact because the order stores the point as given, while the body may stop
    // up to 2.5 m short of it.
    EXPECT_EQ(watcher.startPosition, post);
    EXPECT_EQ(watcher.speedAmt, 0) << "it stops at its new post";
    EXPECT_STREQ(watcher.rootRoutine(), "StandWatch");
}

TEST_F(NpcCommands, ChangeFactionDropsTheTargetAndTheQueryThenOffersFriendsAndThePlayer) {
    AI& turncoat = npc("Turncoat", {0, 0, 10});
    AI& friendly = npc("Friend", {0, 0, 15});
    AI& enemy = npc("Enemy", {0, 0, 18}, 0, [](AI& b) { b.factionNum = 2; });
    stepSeconds(1.5f);
    // The friend is 5 m away and the enemy 8 m, so picking the enemy shows that faction goes
    // before distance. Calling the registry directly avoids waiting for the brain's own query.
    registry->findClosestTarget(turncoat.object(), turncoat, position(turncoat), 30, 1);
    ASSERT_EQ(turncoat.target.get(), &enemy.object()) << "faction 1 only sees the enemy";

    turncoat.ChangeFaction(3);
    EXPECT_EQ(turncoat.factionNum, 3);
    EXPECT_FALSE(turncoat.target);
    EXPECT_EQ(turncoat.TargetAIComponent.get(), &enemy) << "left for the next query to replace";

    registry->findClosestTarget(turncoat.object(), turncoat, position(turncoat), 30, 3);
    EXPECT_EQ(turncoat.target.get(), &friendly.object()) << "the nearest NPC of faction 1 now";
    // This puts the player 3 m away against the friend's 5 m. The player has no brain, so choosing
    // it must also clear the component left from the last NPC target.
    placePlayer({0, 1.05f, 7});
    registry->findClosestTarget(turncoat.object(), turncoat, position(turncoat), 30, 3);
    EXPECT_EQ(turncoat.target.get(), rig.player) << "and the player, nearer still";
    EXPECT_FALSE(turncoat.TargetAIComponent);
}

TEST_F(NpcCommands, AMoveTriggerChainLeadsThePlayerFromPointToPoint) {
    const AudioClipPtr reply1 = clip("this way", 0.5f), reply2 = clip("over here", 0.5f);
    AI& guide = companion("Guide", {4, 0, -36});
    auto point = [&](const char* name, Vec3 at) -> Object& {
        Object& o = create(name);
        o.transform().setPosition(at);
        return o;
    };
    // The volume is 4 m wide and deep around `at`: the first covers x from -2 to 2 and z from -42
    // to -38. The guide must exist already, as the trigger refers to it.
    auto trigger = [&](const char* name, Vec3 at, Object& destination, bool starting) -> NpcMoveTrigger& {
        Object& o = create(name);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>(Vec3{4, 3, 4}).setTrigger(true);
        auto& t = o.addComponent<NpcMoveTrigger>();
        t.npc = guide.object();
        t.destination = destination;
        t.startingTrigger = starting;
        return t;
    };
    Object& d1 = point("Stop1", {20, 0, -36});
    Object& d2 = point("Stop2", {20, 0, -10});
    // The second trigger is made first because the first one needs it as its nextTrigger.
    NpcMoveTrigger& second = trigger("Trigger2", {18, 1, -36}, d2, false);
    second.replyClips = {reply2};
    NpcMoveTrigger& first = trigger("Trigger1", {0, 1, -40}, d1, true);
    first.replyClips = {reply1};
    first.nextTrigger = second.object();
    placePlayer({-10, 1.05f, -40}); // outside the first volume at the start
    stepFrames(1);
    EXPECT_TRUE(guide.leadPlayer);
    // The guide was created with followOnUse set, so the trigger itself has cleared it when it
    // took the guide over. Without that flag a friend ignores the use action.
    EXPECT_FALSE(guide.followOnUse);
    EXPECT_FALSE(second.object().activeSelf()) << "waits for the previous trigger";
    EXPECT_TRUE(first.object().activeSelf());

    stepSeconds(1);
    registry->groupMove({-20, 0, -20});
    EXPECT_NE(flat(guide.startPosition), Vec3(-20, 0, -20)) << "group moves leave a led NPC alone";

    placePlayer({0, 1.05f, -40});
    stepFrames(3);
    EXPECT_TRUE(guide.followed);
    EXPECT_TRUE(guide.orderedMove);
    EXPECT_EQ(guide.startPosition, d1.transform().position());
    EXPECT_EQ(guide.vocalFx->clip(), reply1);
    // The next trigger wakes as soon as the player sets off this one, before the guide has
    // arrived, but it waits for the player to enter its own volume.
    EXPECT_TRUE(second.object().activeSelf());

    // A trigger switches its object off when the guide arrives, so this flag marks the end of a
    // leg. `followed` is true only while the leg runs.
    ASSERT_TRUE(stepUntil(10, [&] { return !first.object().activeSelf(); }));
    EXPECT_LT(distance(flat(position(guide)), flat(d1.transform().position())), 2.5f);
    EXPECT_FALSE(guide.followed);
    EXPECT_TRUE(guide.turning) << "it turns to the player on arrival";
    EXPECT_FALSE(second.waitingForArrival()) << "the player is not in the next volume yet";

    placePlayer({18, 1.05f, -36});
    stepFrames(3);
    EXPECT_TRUE(guide.followed);
    EXPECT_EQ(guide.startPosition, d2.transform().position());
    EXPECT_EQ(guide.vocalFx->clip(), reply2);
    ASSERT_TRUE(stepUntil(10, [&] { return !second.object().activeSelf(); }));
    EXPECT_LT(distance(flat(position(guide)), flat(d2.transform().position())), 2.5f);
    EXPECT_FALSE(guide.followed);
}

TEST_F(NpcCommands, AMoveTriggerWithoutItsSceneValuesLogsAndDoesNothing) {
    Object& o = create("Lonely Trigger");
    o.addComponent<BoxCollider>(Vec3{4, 3, 4}).setTrigger(true);
    auto& t = o.addComponent<NpcMoveTrigger>();
    t.startingTrigger = true;
    // The player stands inside the volume and the trigger is a starting one, so the missing NPC is
    // the one thing that keeps it from acting.
    placePlayer({0, 1.05f, 0});
    stepFrames(3);
    EXPECT_TRUE(log.contains("NpcMoveTrigger 'Lonely Trigger': no NPC is set; the trigger does nothing"))
        << log.dump();
    EXPECT_FALSE(t.waitingForArrival());
}

} // namespace
} // namespace gw::test

/*
 * Carries the player's health, hits taken, hits dealt and current weapon to the HUD in the late
 * update. lateUpdate compares the player's running counts with the copies kept here, so a change
 * is noticed once, and stamps each new event with a time from which the draw methods work out its
 * fade. The edge bands and the hit marker are redrawn on each pass, while the health bar and
 * weapon text are written only on a change. The player is only read, and a widget whose handle is
 * empty is skipped.
 */
#include "scenes/HudFeed.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/math/MathUtil.h"

namespace gw::scenes {

namespace {

constexpr Color kHurtColour{0.85f, 0.05f, 0.05f, 0.75f};
constexpr Color kHitColour{1, 1, 1, 0.95f};
constexpr Color kKillColour{1, 0.15f, 0.1f, 1};

} // namespace

void HudFeed::lateUpdate() {
    const ShooterPlayer* p = player.get();
    if (!p) return;
    // The stamps and the ages must come from this same clock, or the fades would be wrong.
    const double now = engine().time().realtimeSinceStartup;
    if (p->hitPoints != shownHealth_) {
        shownHealth_ = p->hitPoints;
        if (PlayerHealth* bar = health.get())
            bar->showCurrentHealth(p->hitPoints, ShooterPlayer::kMaximumHitPoints);
    }
    // Every blow since the last frame (as many as the player remembers) gets its own band.
    seenTaken_ = std::max(seenTaken_, p->hitsTaken - ShooterPlayer::kRememberedAttackers);
    // Hit n is kept in slot n % kRememberedAttackers, and older ones are overwritten. With 4
    // slots, 3 hits seen and 10 taken, the count jumps to 6 and hits 6 to 9 are read from slots 2,
    // 3, 0 and 1.
    for (; seenTaken_ < p->hitsTaken; ++seenTaken_) {
        const Vec3 from =
            p->attackerPositions[static_cast<std::size_t>(seenTaken_ % ShooterPlayer::kRememberedAttackers)];
        // Bearing of the attacker from where the player faces, on the ground.
        const Vec3 to = from - p->transform().position();
        const Vec3 ahead = p->transform().forward();
        // Facing +x (90 degrees) with the attacker towards +z (0) gives -90, which drawEdges puts
        // on the left edge. The bearing is fixed here, so a band does not move when the player
        // turns.
        const float bearing =
            math::repeatAngle((std::atan2(to.x, to.z) - std::atan2(ahead.x, ahead.z)) * math::kRad2Deg);
        // The ring drops its oldest band when full.
        hurts_[nextHurt_] = {bearing, now};
        nextHurt_ = (nextHurt_ + 1) % hurts_.size();
    }
    if (p->hitsDealt != seenDealt_) {
        // Must be worked out before seenKills_ is updated. Several hits in one frame share one
        // marker, which is the kill marker if one of them killed.
        markerKill_ = p->killsDealt != seenKills_;
        seenDealt_ = p->hitsDealt;
        seenKills_ = p->killsDealt;
        markerAt_ = now;
    }
    drawEdges(now);
    drawMarker(now);
    showWeapon();
}

void HudFeed::drawEdges(double now) {
    Shapes* s = damageEdges.get();
    if (!s) return;
    s->clear();
    const Vec2 half = kScreen * 0.5f;
    constexpr float kLength = 360, kDepth = 40;
    for (const Hurt& h : hurts_) {
        const float age = static_cast<float>(now - h.at);
        if (age < 0 || age >= kHurtSeconds) continue;
        Color c = kHurtColour;
        c.a *= 1 - age / kHurtSeconds;
        // From the screen's centre towards the attacker (ahead is up), to the edge it meets.
        const float b = h.bearing * math::kDeg2Rad;
        const Vec2 d{std::sin(b), -std::cos(b)};
        // Distance along d to the side edge; the huge fallback avoids dividing by nearly zero and
        // loses to the other edge. On a 1280 by 720 view, bearing 45 gives about 905 to the side
        // and 509 to the top, so the band sits on the top edge around x = 1000.
        const float toSide = std::fabs(d.x) > 1e-4f ? half.x / std::fabs(d.x) : 1e9f;
        const float toTop = std::fabs(d.y) > 1e-4f ? half.y / std::fabs(d.y) : 1e9f;
        const Vec2 at = half + d * std::min(toSide, toTop);
        if (toSide < toTop) {
            const float x = d.x > 0 ? kScreen.x : 0, inward = d.x > 0 ? -kDepth : kDepth;
            // Clamped so that the full length stays on screen near a corner. The inner side is 40
            // shorter at each end, 280 against 360.
            const float y0 = math::clamp(at.y - kLength * 0.5f, 0, kScreen.y - kLength);
            s->addPolygon(
                {{x, y0}, {x, y0 + kLength}, {x + inward, y0 + kLength - kDepth}, {x + inward, y0 + kDepth}},
                c);
        } else {
            const float y = d.y > 0 ? kScreen.y : 0, inward = d.y > 0 ? -kDepth : kDepth;
            const float x0 = math::clamp(at.x - kLength * 0.5f, 0, kScreen.x - kLength);
            s->addPolygon(
                {{x0, y}, {x0 + kLength, y}, {x0 + kLength - kDepth, y + inward}, {x0 + kDepth, y + inward}},
                c);
        }
    }
}

void HudFeed::drawMarker(double now) {
    Shapes* s = hitMarker.get();
    if (!s) return;
    s->clear();
    const float age = static_cast<float>(now - markerAt_);
    const float life = markerKill_ ? kKillSeconds : kHitSeconds;
    // The shapes are already cleared, so returning here leaves no marker on screen.
    if (age < 0 || age >= life) return;
    Color c = markerKill_ ? kKillColour : kHitColour;
    c.a *= 1 - age / life;
    // Four strokes on the diagonals, clear of the crosshair's own arms (view box 100 x 100).
    const float inner = markerKill_ ? 14 : 12, outer = markerKill_ ? 40 : 28, width = markerKill_ ? 6 : 4;
    // Scaling by 0.7071 gives each diagonal unit length: a plain hit's stroke runs from about 8.5
    // to 19.8 off the centre on each axis.
    for (const Vec2 d : {Vec2{1, 1}, Vec2{1, -1}, Vec2{-1, 1}, Vec2{-1, -1}}) {
        const Vec2 unit = d * 0.7071f;
        s->addLine(Vec2{50, 50} + unit * inner, Vec2{50, 50} + unit * outer, c, width);
    }
}

void HudFeed::showWeapon() {
    Text* text = weaponText.get();
    const ShooterPlayer* p = player.get();
    const WeaponInventory* inv = p ? p->inventory() : nullptr;
    const Weapon* w = inv ? inv->currentWeapon.get() : nullptr;
    if (!text) return;
    // -1 marks having no weapon, which keeps it distinct from an empty one with 0 rounds.
    const int rounds = w ? w->bulletsLeft : -1, reserve = w ? w->ammo : -1;
    // The weapon is compared too, since two weapons can hold equal counts. An empty text handle
    // returns before the copies are stored, so they never claim something that was not written.
    if (w == shownWeapon_ && rounds == shownRounds_ && reserve == shownReserve_) return;
    shownWeapon_ = w;
    shownRounds_ = rounds;
    shownReserve_ = reserve;
    if (!w)
        text->setText("");
    else if (w->isMelee())
        text->setText(w->displayName);
    else
        text->setText(w->displayName + "  " + std::to_string(rounds) + " / " + std::to_string(reserve));
}

} // namespace gw::scenes

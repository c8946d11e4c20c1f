#include "scenes/MenuExtras.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ads/AdsManager.h"
#include "audio/AudioClipsSource.h"
#include "audio/SoundManager.h"
#include "common/ProgressKeys.h"
#include "platform/core/Log.h"
#include "platform/kits/shooter/PlayerRig.h"
#include "platform/math/MathUtil.h"
#include "platform/store/SettingsSystem.h"

namespace gw::scenes {

void WeaponPreview::lateUpdate() {
    if (const itemSelection* s = selector.get(); s && s->counter != shown_) show(s->counter);
}

void WeaponPreview::show(int slot) {
    shown_ = slot;
    if (Text* label = name.get()) label->setText(weaponName(slot));
    Shapes* s = drawing.get();
    if (!s) return;
    s->clear();
    // Seen from the right: the barrel (+z) to the right, up (+y) up. Each part is its outline in that
    // plane, turned by its pitch.
    struct Quad {
        Vec2 corners[4];
        Color colour;
    };
    std::array<Quad, 8> quads{};
    std::size_t count = 0;
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const WeaponPart& part : weaponParts(slot)) {
        if (count == quads.size()) break;
        const float a = part.rotation.x * math::kDeg2Rad, c = std::cos(a), sn = std::sin(a);
        Quad& q = quads[count++];
        q.colour = weaponPartColour(part.material);
        int i = 0;
        for (const Vec2 corner : {Vec2{-1, -1}, Vec2{-1, 1}, Vec2{1, 1}, Vec2{1, -1}}) {
            const float y = corner.x * part.size.y * 0.5f, z = corner.y * part.size.z * 0.5f;
            const Vec2 p{part.position.z + y * sn + z * c, part.position.y + y * c - z * sn};
            q.corners[i++] = p;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    }
    if (count == 0) return;
    // Fitted into the box with a margin, the same scale both ways.
    const Vec2 extent = hi - lo;
    const float scale =
        std::min((kBox.x * 0.85f) / std::max(extent.x, 1e-3f), (kBox.y * 0.7f) / std::max(extent.y, 1e-3f));
    const Vec2 mid = (lo + hi) * 0.5f;
    for (std::size_t k = 0; k < count; ++k) {
        Vec2 points[4];
        for (int i = 0; i < 4; ++i) {
            const Vec2 p = quads[k].corners[i] - mid;
            points[i] = {kBox.x * 0.5f + p.x * scale, kBox.y * 0.5f - p.y * scale};
        }
        // With a light rim, so dark metal reads on the dark card.
        s->addPolygon(points, quads[k].colour);
        for (int i = 0; i < 4; ++i)
            s->addLine(points[i], points[(i + 1) % 4], {0.75f, 0.75f, 0.7f, 0.9f}, 2);
    }
}

RewardedCoins::RewardedCoins() {
    exposeCall("watchAd", &RewardedCoins::watchAd);
    exposeCall(kMessage, &RewardedCoins::rewardCoins);
}

void RewardedCoins::start() {
    AdsManager& ads = *AdsManager::Instance;
    ads.callBackObj = object();
    ads.callBackFunction = kMessage;
}

void RewardedCoins::update() {
    Button& b = *button;
    const bool ready = AdsManager::Instance->isRewardReady();
    if (b.interactable() != ready) b.setInteractable(ready);
}

void RewardedCoins::watchAd() {
    SoundManager::Instance()->PlayEffect(AudioClipsSource::Instance->GenericButtonClip);
    AdsManager::Instance->showAdmobVideo();
}

void RewardedCoins::rewardCoins() {
    SettingsStore& store = settings();
    const int total = store.getInt(kCoins, kCoinsDefault) + kReward;
    store.setInt(kCoins, total);
    coins->setText(std::to_string(total));
    Log::info("rewarded video: +" + std::to_string(kReward) + " coins");
}

} // namespace gw::scenes

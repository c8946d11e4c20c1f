#include "scenes/MenuExtras.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ads/AdsManager.h"
#include "audio/AudioClipsSource.h"
#include "audio/SoundManager.h"
#include "common/ProgressKeys.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/shooter/PlayerRig.h"
#include "platform/math/MathUtil.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/SettingsSystem.h"

namespace gw::scenes {

void WeaponPreview::lateUpdate() {
    // Redraws only when the counter differs from the slot last shown, since rebuilding the
    // polygons each frame would be wasted work.
    if (const itemSelection* s = selector.get(); s && s->counter != shown_) show(s->counter);
}

std::vector<SidePolygon> weaponSideView(const ModelAsset& model) {
    // Seen from the right (+x): the barrel (+z) to the right, up (+y) up; the faces turned to the viewer,
    // farthest first so the nearer cover them, shaded by how squarely they face it.
    struct Face {
        float depth;
        SidePolygon polygon;
    };
    std::vector<Face> faces;
    // Written as t + 2 < size so that an incomplete last triangle is skipped and an empty list
    // ends the loop at once.
    for (std::size_t t = 0; t + 2 < model.indices.size(); t += 3) {
        const SkinnedVertex* v[3] = {&model.vertices[model.indices[t]], &model.vertices[model.indices[t + 1]],
                                     &model.vertices[model.indices[t + 2]]};
        const Vec3 normal = v[0]->normal + v[1]->normal + v[2]->normal;
        // The x part of the normalised sum: 1 for a face turned squarely to the viewer, 0 for one
        // seen edge on. The lower bound avoids dividing by zero, and a zero normal then gives 0
        // and is dropped below.
        const float facing = normal.x / std::max(normal.length(), 1e-6f);
        if (facing <= 0.05f) continue;
        Face f{(v[0]->position.x + v[1]->position.x + v[2]->position.x) / 3, {}};
        f.polygon.count = 3;
        for (int k = 0; k < 3; ++k)
            f.polygon.corners[std::size_t(k)] = {v[k]->position.z, v[k]->position.y};
        // A face turned squarely gets 1.15 and one at 0.5 gets 0.875; the colour is capped at 1
        // because the first can exceed it.
        const float shade = 0.6f + 0.55f * facing;
        const Color c = v[0]->color;
        f.polygon.colour = {std::min(1.0f, c.r * shade), std::min(1.0f, c.g * shade),
                            std::min(1.0f, c.b * shade), 1};
        faces.push_back(f);
    }
    // The viewer is at +x, so ascending depth means farthest first. The stable sort keeps faces of
    // equal depth in the model's order.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const Face& a, const Face& b) { return a.depth < b.depth; });
    std::vector<SidePolygon> out;
    out.reserve(faces.size());
    for (const Face& f : faces)
        out.push_back(f.polygon);
    return out;
}

namespace {

// The stand-in's parts, each its outline in the side plane turned by its pitch.
std::vector<SidePolygon> partsSideView(std::span<const WeaponPart> parts) {
    std::vector<SidePolygon> out;
    for (const WeaponPart& part : parts) {
        const float a = part.rotation.x * math::kDeg2Rad, c = std::cos(a), sn = std::sin(a);
        SidePolygon& q = out.emplace_back();
        q.colour = weaponPartColour(part.material);
        q.count = 4;
        int i = 0;
        // The corners go round the outline, with corner.x choosing the side in y and corner.y the
        // side in z. For a part at the origin with y size 2, z size 4 and no pitch, the first
        // corner is y = -1, z = -2 and lands at (-2, -1).
        for (const Vec2 corner : {Vec2{-1, -1}, Vec2{-1, 1}, Vec2{1, 1}, Vec2{1, -1}}) {
            const float y = corner.x * part.size.y * 0.5f, z = corner.y * part.size.z * 0.5f;
            q.corners[std::size_t(i++)] = {part.position.z + y * sn + z * c,
                                           part.position.y + y * c - z * sn};
        }
    }
    return out;
}

} // namespace

void WeaponPreview::show(int slot) {
    // Recorded before anything can return early, so a missing drawing does not cause a new attempt
    // every frame.
    shown_ = slot;
    if (Text* label = name.get()) label->setText(weaponName(slot));
    Shapes* s = drawing.get();
    if (!s) return;
    s->clear();
    // The weapon's model where something draws (headless runs load no model); its stand-in otherwise, and
    // when the model's file cannot be loaded.
    std::shared_ptr<const ModelAsset> model;
    if (engine().system<RenderSystem>().hasBackend() && slot >= 0 && slot < 5)
        model = loadModel(assetPath(weaponLook(slot).model), {false});
    const bool fromModel = model != nullptr;
    const std::vector<SidePolygon> polygons =
        fromModel ? weaponSideView(*model) : partsSideView(weaponParts(slot));
    // Leaves the drawing blank, as it has just been cleared; the bounds below would have no corner
    // to start from.
    if (polygons.empty()) return;
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const SidePolygon& q : polygons)
        for (std::size_t i = 0; i < q.count; ++i) {
            lo = {std::min(lo.x, q.corners[i].x), std::min(lo.y, q.corners[i].y)};
            hi = {std::max(hi.x, q.corners[i].x), std::max(hi.y, q.corners[i].y)};
        }
    // Fitted into the box with a margin, the same scale both ways.
    const Vec2 extent = hi - lo;
    // The tighter direction decides. An extent of 1 x 0.5 gives the smaller of 0.85 times the
    // box's width and 1.4 times its height. The lower bounds guard against a shape with no extent.
    const float scale =
        std::min((kBox.x * 0.85f) / std::max(extent.x, 1e-3f), (kBox.y * 0.7f) / std::max(extent.y, 1e-3f));
    const Vec2 mid = (lo + hi) * 0.5f;
    const auto toBox = [&](Vec2 p) {
        p = p - mid;
        // The middle of the shape goes to the middle of the box, and y is subtracted because it
        // runs downwards there.
        return Vec2{kBox.x * 0.5f + p.x * scale, kBox.y * 0.5f - p.y * scale};
    };
    // A light rim, so dark metal reads on the dark card: the model's faces first grown a little in the
    // rim's colour, the stand-in's outlined.
    const Color rim{0.75f, 0.75f, 0.7f, 0.9f};
    Vec2 points[4];
    // All rims are drawn before any face, so the faces cover the rims of their neighbours and
    // light is left only round the silhouette.
    if (fromModel)
        for (const SidePolygon& q : polygons) {
            const Vec2 centre =
                (toBox(q.corners[0]) + toBox(q.corners[1]) + toBox(q.corners[2])) * (1.0f / 3);
            for (std::size_t i = 0; i < 3; ++i) {
                const Vec2 p = toBox(q.corners[i]), out = p - centre;
                const float len = out.length();
                // Moves the corner 2 box units away from the triangle's centre, so one at distance
                // 10 ends at 12. A corner that lies on the centre has no direction and stays put.
                points[i] = len > 1e-3f ? p + out * (2.0f / len) : p;
            }
            s->addPolygon(std::span<const Vec2>(points, 3), rim);
        }
    for (const SidePolygon& q : polygons) {
        for (std::size_t i = 0; i < q.count; ++i)
            points[i] = toBox(q.corners[i]);
        s->addPolygon(std::span<const Vec2>(points, q.count), q.colour);
        // Each part's outline is drawn straight after its fill, so later parts can cover it. The
        // remainder joins the last corner to the first.
        if (!fromModel)
            for (std::size_t i = 0; i < q.count; ++i)
                s->addLine(points[i], points[(i + 1) % q.count], rim, 2);
    }
}

RewardedCoins::RewardedCoins() {
    // Makes both methods callable by name: the button asks for "watchAd", and the ads manager is
    // given kMessage in start.
    exposeCall("watchAd", &RewardedCoins::watchAd);
    exposeCall(kMessage, &RewardedCoins::rewardCoins);
}

void RewardedCoins::start() {
    AdsManager& ads = *AdsManager::Instance;
    // The ads manager is told the object and the call's name as a pair; both are needed for the
    // reward to arrive here.
    ads.callBackObj = object();
    ads.callBackFunction = kMessage;
}

void RewardedCoins::update() {
    Button& b = *button;
    const bool ready = AdsManager::Instance->isRewardReady();
    // Set only on a change, so the button is left alone in the frames between.
    if (b.interactable() != ready) b.setInteractable(ready);
}

void RewardedCoins::watchAd() {
    SoundManager::Instance()->PlayEffect(AudioClipsSource::Instance->GenericButtonClip);
    // No coins are added here: they come only through rewardCoins, when the ads manager calls it.
    AdsManager::Instance->showAdmobVideo();
}

void RewardedCoins::rewardCoins() {
    SettingsStore& store = settings();
    // Starts from the stored total, or the default if none is stored, and not from the label, so
    // the text can never feed back into the balance.
    const int total = store.getInt(kCoins, kCoinsDefault) + kReward;
    store.setInt(kCoins, total);
    coins->setText(std::to_string(total));
    Log::info("rewarded video: +" + std::to_string(kReward) + " coins");
}

} // namespace gw::scenes

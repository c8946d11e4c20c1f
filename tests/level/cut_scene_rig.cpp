/*
 * Builds the opening, meeting and closing cut scenes out of scene objects and hands back handles
 * to the parts. A shot is a camera with a one-state animation, and the end of that state calls
 * methods by name on the shot's own object, which is how control moves on. In the opening and
 * closing scenes the shots form a chain through nextScene, linked backwards as the next shot is
 * built. Their containers are created inactive with just the first shot switched on, so activating
 * a container brings up its first shot. The opening scenes also share a canvas of fade images and
 * end in a loading panel.
 */
#include "cut_scene_rig.h"

#include <memory>
#include <string>
#include <string_view>

#include "level/CameraFadeBoss.h"
#include "level/CutSceneShot.h"
#include "level/camLvl2.h"
#include "level/levelEndCutscene.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/core/Log.h"
#include "platform/kits/pathmover/PathMover.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"

namespace gw::test {
namespace {

constexpr float kShotCameraDepth = 10; // over the player's camera
constexpr int kFadeCanvasOrder = 100;  // over the HUD and the loading panels
constexpr int kLoadingCanvasOrder = 50;
constexpr float kLoadingSeconds = 1.5f;
// Alpha 0, so an image that is enabled before its fade has moved still shows nothing.
constexpr Color kFadeColour{0, 0, 0, 0};

// Forwards a call by name from the object it sits on (where an animation sends it) to a behaviour
// elsewhere: how a shot's animation reaches the gameplay manager.
class CallForwarder : public Behaviour {
  public:
    CallForwarder(std::string_view method, Handle<Behaviour> target) : method_(method), target_(target) {
        // The object answers to the same name that is passed on, so the animation event and the
        // target's exposed call must be spelled alike. A target without that call gives an error
        // line and nothing else.
        exposeCall(method_, &CallForwarder::forward);
    }
    const char* typeName() const override { return "CallForwarder"; }

  private:
    void forward() {
        if (!target_->callByName(method_))
            Log::error("CallForwarder on '" + object().name() + "': '" + target_->object().name() +
                       "' has no call '" + method_ + "'");
    }
    std::string method_;
    Handle<Behaviour> target_;
};

// One state lasting `seconds` whose end sends `methods` (in order) to the object.
std::shared_ptr<const AnimationGraph> timedEnd(float seconds, std::initializer_list<const char*> methods) {
    AnimationStateDefinition state{.name = "Play", .length = seconds};
    // Position 1 is the end of the state whatever its length, so the same event fits a shot of any
    // duration. The events keep the order of the list, which callers rely on.
    for (const char* method : methods)
        state.events.push_back({1, method});
    return AnimationGraph::build({.states = {std::move(state)}});
}

Object& shotCamera(Scene& scene, Object& parent, std::string name, const ShotSpec& spec,
                   std::initializer_list<const char*> endMethods) {
    Object& shot = scene.createObject(std::move(name), parent);
    shot.transform().setPosition(spec.from);
    // A shot that looks at its own position has no direction to face, so its rotation is left as
    // created.
    if (Vec3 view = spec.lookAt - spec.from; view.length() > 0) shot.transform().setForward(view);
    shot.addComponent<Camera>().setDepth(kShotCameraDepth);
    shot.addComponent<CutSceneShot>();
    shot.addComponent<AnimationController>(timedEnd(spec.seconds, endMethods));
    // A shot that stays in place gets no mover. A moving one must have a duration above zero,
    // since the speed is the distance divided by it: 6 units in 3 s gives 2 units a second, and
    // the camera arrives as the end methods are sent.
    if (const float travel = distance(spec.from, spec.to); travel > 0) {
        auto& dolly = shot.addComponent<PathMover>();
        // The view was set from lookAt above. Facing the travel would turn the camera along its
        // path instead.
        dolly.setFacesTravel(false);
        dolly.setLoops(false);
        dolly.setSpeed(travel / spec.seconds);
        // The end point is enough, because the object already stands at spec.from.
        dolly.setPoints({spec.to});
    }
    return shot;
}

Image& fullScreenImage(Scene& scene, Object& canvas, const char* name) {
    Object& o = scene.createObject(name, canvas);
    o.addComponent<RectLayout>().stretch();
    Image& image = o.addComponent<Image>();
    image.setColor(kFadeColour);
    image.setBlocksPointer(false); // the buttons under a fade stay usable
    image.setEnabled(false);
    return image;
}

// A panel over the last shot that closes its cut scene after a moment.
Object& loadingPanel(Scene& scene, Object& cutScene) {
    Object& panel = scene.createObject("loadingPanel", cutScene);
    panel.addComponent<Canvas>().setSortOrder(kLoadingCanvasOrder);
    Object& background = scene.createObject("Background", panel);
    background.addComponent<RectLayout>().stretch();
    background.addComponent<Image>().setColor({0.05f, 0.05f, 0.08f, 1});
    Object& caption = scene.createObject("Text", background);
    caption.addComponent<RectLayout>().stretch();
    Text& text = caption.addComponent<Text>();
    text.setText("Loading...");
    text.setFontSize(40);
    text.setColor({1, 1, 1, 1});
    text.setAlignment(TextAlignment::Center);
    // The event goes to the panel itself, so the component that answers endCutScene is added to
    // the panel and not to the cut scene it closes.
    panel.addComponent<AnimationController>(timedEnd(kLoadingSeconds, {"endCutScene"}));
    auto& close = panel.addComponent<levelEndCutscene>();
    // Points at the whole cut scene and not at the panel, so ending the panel ends everything
    // under that object.
    close.currentScene = cutScene;
    close.isLast = true;
    // Kept inactive so that its 1.5 s do not start to run along with the first shot.
    panel.setActive(false);
    return panel;
}

} // namespace

OpeningCutScenes buildOpeningCutScenes(Scene& scene, const std::array<std::vector<ShotSpec>, 3>& shots) {
    // Runs parallel to shots: the third list belongs to level 7 and gives "CutScene7", "Shot7.1"
    // and so on. A change in the number of lists must be made in both.
    static constexpr int kLevels[] = {2, 3, 7};
    OpeningCutScenes built;
    Object& canvas = scene.createObject("CutSceneFades");
    canvas.addComponent<Canvas>().setSortOrder(kFadeCanvasOrder);
    Image& opening = fullScreenImage(scene, canvas, "fadeStart");
    // One image serves the fades of all the opening shots. The opening fade has an image of its
    // own, so the two do not write to the same one.
    Image& shotImage = fullScreenImage(scene, canvas, "shotFade");
    built.openingFade = opening;
    built.shotFade = shotImage;

    Object& managerObject = scene.createObject("cutScenesManger");
    managerObject.setActive(false); // wakes once wired, below
    auto& manager = managerObject.addComponent<cutScenesManger>();
    auto& fade = opening.object().addComponent<fadeStart>();
    // The fade and the manager refer to each other, so both must exist before either is wired. The
    // manager's object stays inactive until the shot lists are filled in too.
    fade.screenFade = opening;
    fade.levels = manager;
    manager.fade = fade;
    built.manager = manager;
    built.fade = fade;

    for (std::size_t i = 0; i < shots.size(); ++i) {
        const std::string level = std::to_string(kLevels[i]);
        Object& cutScene = scene.createObject("CutScene" + level);
        // Switched off before its children are added, so no shot starts while the chain is still
        // being linked.
        cutScene.setActive(false);
        Object& loading = loadingPanel(scene, cutScene);
        std::vector<camLvl2*> chain;
        for (std::size_t s = 0; s < shots[i].size(); ++s) {
            const std::string name = "Shot" + level + "." + std::to_string(s + 1);
            Object& shot = shotCamera(scene, cutScene, name, shots[i][s], {"endCutScene"});
            shot.setActive(s == 0);
            auto& cam = shot.addComponent<camLvl2>();
            cam.currentScene = shot;
            // With three shots this is true at s = 2. That shot's nextScene stays unset, as no
            // later pass links it.
            cam.isLast = s + 1 == shots[i].size();
            cam.loadingPanel = loading;
            // The fade sits under the canvas and not under the shot, so hiding the shot does not
            // switch off the fade that covers the change.
            auto& shotFade = scene.createObject("Fade" + name, canvas).addComponent<CameraFadeBoss>();
            shotFade.screenFade = shotImage;
            shotFade.cutsceneCam = cam;
            cam.fade = shotFade;
            if (!chain.empty()) chain.back()->nextScene = shot;
            chain.push_back(&cam);
        }
        // The position in this list follows kLevels: index 0 is level 2, 1 is level 3 and 2 is
        // level 7.
        manager.lvlCutsenes.emplace_back(cutScene);
        built.cutScenes.emplace_back(cutScene);
    }
    managerObject.setActive(true);
    return built;
}

MeetingCutScene buildMeetingCutScene(Scene& scene, const MeetingCutSceneSetUp& setUp) {
    MeetingCutScene built;
    Object& parent = require(setUp.parent);

    Object& stop = scene.createObject("playerStop", parent);
    // The collider is given a size and no offset, so the object itself has to stand at the centre
    // of the box. The zone below is placed in the same way.
    stop.transform().setPosition(setUp.playerStop.centre());
    stop.addComponent<BoxCollider>(setUp.playerStop.size()).setStatic(true);
    built.playerStop = stop;

    Object& position = scene.createObject("cutScenePos", parent);
    position.transform().setPosition(setUp.playerPosition);

    // The end event tutorialShow is sent to this object, so the component that handles the end is
    // added here. The object is switched off before that component is wired.
    Object& cutScene = shotCamera(scene, parent, "MeetingCutScene", setUp.shot, {"tutorialShow"});
    cutScene.setActive(false);
    auto& end = cutScene.addComponent<cameraEnd1>();
    end.cutScene = cutScene;
    end.jasoos = setUp.witness;
    end.playerStop = stop;
    built.cutScene = cutScene;
    built.end = end;

    Object& zone = scene.createObject("level1PlayerDetection", parent);
    zone.transform().setPosition(setUp.zone.centre());
    auto& trigger = zone.addComponent<BoxCollider>(setUp.zone.size());
    // The zone has to notice the player without blocking the way, unlike playerStop, which is not
    // made a trigger.
    trigger.setTrigger(true);
    trigger.setStatic(true);
    auto& detection = zone.addComponent<level1PlayerDetection>();
    // The detection holds the inactive cut scene and the position object, so both are built before
    // it.
    detection.cutScene = cutScene;
    detection.cutScenePos = position;
    detection.compCharacter = setUp.companion;
    built.zone = detection;
    return built;
}

Handle<Object> buildClosingCutScene(Scene& scene, const std::vector<ShotSpec>& shots,
                                    Handle<GamePlaymanager> manager) {
    Object& cutScene = scene.createObject("lvl6CutScene");
    cutScene.setActive(false);
    // Stays null until the first shot is built, so that shot is not linked from anything. With no
    // shots the result is an empty, inactive object.
    levelEndCutscene* previous = nullptr;
    for (std::size_t s = 0; s < shots.size(); ++s) {
        const bool last = s + 1 == shots.size();
        const std::string name = "Shot6." + std::to_string(s + 1);
        // The level completes before the last shot hides itself (which stops its animation).
        Object& shot = last ? shotCamera(scene, cutScene, name, shots[s], {"levelCompletee", "endCutScene"})
                            : shotCamera(scene, cutScene, name, shots[s], {"endCutScene"});
        shot.setActive(s == 0);
        auto& hand = shot.addComponent<levelEndCutscene>();
        // The shot closes itself here, not the container, so the handover hides one shot and goes
        // on to nextScene.
        hand.currentScene = shot;
        hand.isLast = last;
        // The last shot's animation can reach only its own object, while the manager lives
        // elsewhere, so the call is forwarded. Earlier shots do not send levelCompletee and need
        // no forwarder.
        if (last) shot.addComponent<CallForwarder>("levelCompletee", Handle<Behaviour>(manager.get()));
        // For three shots this sets Shot6.1 to lead to Shot6.2, and Shot6.2 to lead to Shot6.3.
        if (previous) previous->nextScene = shot;
        previous = &hand;
    }
    return cutScene;
}

} // namespace gw::test

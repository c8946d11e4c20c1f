#include "scenes/GameplayHud.h"

#include <string>

#include "audio/AudioClipsSource.h"
#include "level/PauseUnPause.h"
#include "level/UITextTypeWriter.h"
#include "platform/kits/minimap/MinimapView.h"
#include "platform/kits/touch/TouchControls.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Shapes.h"
#include "scenes/ComfortPanel.h"
#include "scenes/HudFeed.h"
#include "scenes/MenuWidgets.h"

namespace gw::scenes {
namespace {

constexpr Color kPanelColour{0.08f, 0.1f, 0.14f, 0.92f};
constexpr Color kButtonColour{0.85f, 0.55f, 0.1f, 1};
constexpr Color kTextColour{1, 1, 1, 1};

Object& place(Scene& scene, const char* name, Object& parent, Vec2 anchor, Vec2 position, Vec2 size) {
    Object& o = scene.createObject(name, parent);
    auto& rect = o.addComponent<RectLayout>();
    rect.setAnchors(anchor, anchor);
    rect.setAnchoredPosition(position);
    rect.setSize(size);
    return o;
}

Text& label(Object& o, std::string text, int fontSize, TextAlignment alignment = TextAlignment::Center) {
    auto& t = o.addComponent<Text>();
    t.setText(std::move(text));
    t.setFontSize(fontSize);
    t.setColor(kTextColour);
    t.setAlignment(alignment);
    return t;
}

Object& panel(Scene& scene, const char* name, Object& parent, Vec2 size, bool shown) {
    Object& o = place(scene, name, parent, {0.5f, 0.5f}, {0, 0}, size);
    o.addComponent<Image>().setColor(kPanelColour);
    o.setActive(shown);
    return o;
}

void title(Scene& scene, Object& panelObject, const char* text) {
    const float width = panelObject.getComponent<RectLayout>()->size().x;
    label(place(scene, "Title", panelObject, {0.5f, 0}, {0, 50}, {width - 40, 60}), text, 40);
}

// A button bound to `handler` of the HUD, with its caption as a child text.
Object& button(Scene& scene, const char* name, Object& parent, Vec2 anchor, Vec2 position, GamePlayUI& ui,
               const char* handler, const char* caption, Vec2 size = {220, 64}) {
    Object& o = place(scene, name, parent, anchor, position, size);
    Image& face = o.addComponent<Image>();
    face.setColor(kButtonColour);
    face.setSprite("button");
    o.addComponent<Button>().bindOnClick(ui, handler);
    Object& text = scene.createObject("Text", o);
    label(text, caption, 26);
    return o;
}

} // namespace

GameplayHud buildGameplayHud(Scene& scene) {
    GameplayHud hud;
    // The clicks and the typewriter's sound.
    scene.createObject("AudioClipsSource").addComponent<AudioClipsSource>().fillFromSynth();

    Object& canvasObject = scene.createObject("GameplayCanvas");
    canvasObject.addComponent<Canvas>();
    hud.canvas = canvasObject;
    auto& ui = canvasObject.addComponent<GamePlayUI>();
    hud.ui = ui;

    // Always on screen while playing, and hidden while a cut scene holds the view.
    Object& playHud = scene.createObject("playHud", canvasObject);
    playHud.addComponent<RectLayout>().stretch();
    auto& hold = canvasObject.addComponent<CutSceneHold>();
    hold.playHud = playHud;
    hud.hold = hold;
    Object& minimap = place(scene, "minimapTarget", playHud, {1, 0}, {-130, 130}, {220, 220});
    minimap.addComponent<MinimapView>();
    hud.minimap = minimap;

    // What happens to the player: hits taken at the screen's edge, hits given on the crosshair, health
    // and the weapon at the bottom.
    Object& edges = scene.createObject("damageEdges", playHud);
    edges.addComponent<RectLayout>().stretch();
    auto& edgeShapes = edges.addComponent<Shapes>();
    edgeShapes.setViewBox(HudFeed::kScreen);
    Object& marker = place(scene, "hitMarker", playHud, {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto& markerShapes = marker.addComponent<Shapes>();
    Object& healthFrame = place(scene, "healthFrame", playHud, {0, 1}, {170, -36}, {300, 36});
    healthFrame.addComponent<Image>().setColor(kPanelColour);
    label(place(scene, "healthLabel", healthFrame, {0, 0.5f}, {40, 0}, {70, 30}), "Health", 20);
    Object& healthBar = place(scene, "PlayerHealth", healthFrame, {0, 0.5f}, {190, 0}, {210, 20});
    auto& healthImage = healthBar.addComponent<Image>();
    healthImage.setColor({0.85f, 0.2f, 0.15f, 1});
    healthImage.setFillMethod(FillMethod::Horizontal);
    healthImage.setBlocksPointer(false);
    Object& weapon = place(scene, "weaponText", playHud, {1, 1}, {-190, -36}, {340, 40});
    weapon.addComponent<Image>().setColor(kPanelColour);
    Text& weaponText = label(scene.createObject("Text", weapon), "", 26);
    auto& feed = canvasObject.addComponent<HudFeed>();
    feed.health = healthBar.addComponent<PlayerHealth>();
    feed.damageEdges = edgeShapes;
    feed.hitMarker = markerShapes;
    feed.weaponText = weaponText;
    hud.feed = feed;

    Object& timerPanal = place(scene, "timerPanal", playHud, {0.5f, 0}, {0, 40}, {180, 60});
    timerPanal.addComponent<Image>().setColor(kPanelColour);
    Object& timer = scene.createObject("timer", timerPanal);
    hud.timerText = label(timer, "", 34);

    Object& pauseBtn = button(scene, "pauseBtn", playHud, {0, 0}, {60, 50}, ui, "pause", "", {72, 72});
    showIcon(*pauseBtn.getComponent<Image>(), "pause");
    // On screen all through play: Escape reaches it without freeing the mouse from the view.
    pauseBtn.getComponent<Button>()->setNeedsPointer(false);

    Object& limitShow = place(scene, "limitShow", playHud, {0, 0}, {200, 50}, {160, 56});
    limitShow.addComponent<Image>().setColor(kPanelColour);
    hud.limitShow = limitShow;
    // The quota's text ends in "/" and the count follows it: "4/" meets "0" at the middle, as "4/0".
    hud.deadEnemy = label(place(scene, "deadEnemy", limitShow, {0.5f, 0.5f}, {35, 0}, {70, 50}), "0", 30,
                          TextAlignment::Left);
    hud.limitText = label(place(scene, "limitText", limitShow, {0.5f, 0.5f}, {-35, 0}, {70, 50}), "", 30,
                          TextAlignment::Right);

    // The on-screen controls that cut scenes switch off. These four draw nothing themselves; the touch
    // controls' drawing below shows once a finger has touched the screen, so a desktop player sees none.
    const struct {
        const char* name;
        Vec2 anchor, position, size;
    } kControls[] = {
        {"MoveStick", {0, 1}, {170, -170}, {240, 240}},
        {"FireButton", {1, 1}, {-150, -150}, {140, 140}},
        {"AimButton", {1, 1}, {-320, -110}, {100, 100}},
        {"JumpButton", {1, 1}, {-130, -320}, {100, 100}},
    };
    for (const auto& c : kControls) {
        Object& control = place(scene, c.name, playHud, c.anchor, c.position, c.size);
        hud.playerControls.emplace_back(control);
    }
    // The touch controls' drawing, shown once a finger has touched the screen; cut scenes hide it too.
    Object& touch = scene.createObject("TouchControls", playHud);
    touch.addComponent<RectLayout>().stretch();
    touch.addComponent<TouchControlsView>();
    hud.playerControls.emplace_back(touch);
    // Captions are read through cut scenes too.
    buildCaptionLine(scene, canvasObject);

    Object& objectivPanel = panel(scene, "objectivPanel", canvasObject, {760, 420}, true);
    title(scene, objectivPanel, "Objective");
    Object& story = place(scene, "objectiveText", objectivPanel, {0.5f, 0.5f}, {0, -10}, {680, 200});
    hud.objectiveText = label(story, "", 30, TextAlignment::TopLeft);
    story.addComponent<UITextTypeWriter>();
    button(scene, "skipButton", objectivPanel, {0.5f, 1}, {0, -60}, ui, "skipObjective", "Skip");

    Object& pausePanel = panel(scene, "pausePanel", canvasObject, {560, 460}, false);
    title(scene, pausePanel, "Paused");
    // The back key (Escape, the pad's B or Start) presses Resume and No.
    button(scene, "resumeButton", pausePanel, {0.5f, 0.5f}, {0, -70}, ui, "resume", "Resume")
        .getComponent<Button>()
        ->setCancel(true);
    button(scene, "restartButton", pausePanel, {0.5f, 0.5f}, {0, 20}, ui, "pauseRestart", "Restart");
    button(scene, "menuButton", pausePanel, {0.5f, 0.5f}, {0, 110}, ui, "pauseMainMenu", "Main Menu");

    Object& successPanel = panel(scene, "successPanel", canvasObject, {640, 440}, false);
    title(scene, successPanel, "Level Complete");
    Object& score = place(scene, "ScoreComplete", successPanel, {0.5f, 0.5f}, {0, -50}, {400, 70});
    Text& scoreText = label(score, "", 48);
    button(scene, "nextButton", successPanel, {0.5f, 1}, {200, -70}, ui, "next", "Next", {180, 64});
    button(scene, "restartButton", successPanel, {0.5f, 1}, {0, -70}, ui, "levelCompRestart", "Restart",
           {180, 64});
    button(scene, "menuButton", successPanel, {0.5f, 1}, {-200, -70}, ui, "levelEndMainMenu", "Main Menu",
           {180, 64});

    Object& failPanel = panel(scene, "failPanel", canvasObject, {640, 440}, false);
    title(scene, failPanel, "Level Failed");
    Object& failScore = place(scene, "ScoreFailed", failPanel, {0.5f, 0.5f}, {0, -50}, {400, 70});
    Text& failScoreText = label(failScore, "", 34); // why the level was lost
    button(scene, "restartButton", failPanel, {0.5f, 1}, {120, -70}, ui, "levelFailRestart", "Restart");
    button(scene, "menuButton", failPanel, {0.5f, 1}, {-120, -70}, ui, "levelEndMainMenu", "Main Menu");

    Object& rateUsPanel = panel(scene, "rateUsPanel", canvasObject, {520, 300}, false);
    title(scene, rateUsPanel, "Enjoying the game?");
    button(scene, "rateButton", rateUsPanel, {0.5f, 1}, {120, -70}, ui, "rateUS", "Rate Us", {200, 64});
    button(scene, "noButton", rateUsPanel, {0.5f, 1}, {-120, -70}, ui, "no", "No", {200, 64})
        .getComponent<Button>()
        ->setCancel(true);

    Object& tutorialPanal = panel(scene, "tutorialPanal", canvasObject, {700, 340}, false);
    Text& tutorial =
        label(place(scene, "tutorial", tutorialPanal, {0.5f, 0.5f}, {0, -40}, {620, 160}), "", 30);
    button(scene, "okButton", tutorialPanal, {0.5f, 1}, {0, -60}, ui, "tutorialEnd", "OK");

    // Escape (the pad's Start, a phone's Back) pauses play with the HUD's own pause panel. It lives on
    // the clock panel, which is up exactly while the level is being played.
    timerPanal.addComponent<PauseUnPause>().pauseMenu = pausePanel;

    ui.pauseBtn = pauseBtn;
    ui.timer = timer;
    ui.timerPanal = timerPanal;
    ui.successPanel = successPanel;
    ui.failPanel = failPanel;
    ui.pausePanel = pausePanel;
    ui.objectivPanel = objectivPanel;
    ui.rateUsPanel = rateUsPanel;
    ui.tutorialPanal = tutorialPanal;
    ui.tutorial = tutorial;
    ui.ScoreComplete = scoreText;
    ui.ScoreFailed = failScoreText;
    return hud;
}

} // namespace gw::scenes

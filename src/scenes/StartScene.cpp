#include "scenes/StartScene.h"

#include "ads/AdsManager.h"
#include "ads/UserPreferences.h"
#include "audio/AudioManager.h"
#include "frontend/LoadAtlas.h"
#include "frontend/PrivacyPolicy.h"
#include "frontend/SplashScreen.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "scenes/MenuWidgets.h"

namespace gw::scenes {

void buildStartScene(Scene& scene) {
    // The ads manager and the publisher profile wake first, so the SDK starts loading at launch and
    // the store links are set before any menu needs them. Both survive into the menu.
    scene.createObject("AdsManager").addComponent<AdsManager>();
    scene.createObject("UserPreferences").addComponent<UserPreferences>();
    AudioManager& audio = scene.createObject("AudioManager").addComponent<AudioManager>();
    audio.fillFromSynth();
    scene.createObject("LoadAtlas").addComponent<LoadAtlas>();

    Object& canvas = makeCanvas(scene, "Canvas");

    // The splash stays off while the consent screen decides: it would otherwise leave for the menu
    // after its 2.5 s whether or not consent was given.
    Object& splash = makeImage(scene, canvas, "Splash", fillParent(), {1, 1, 1, 1}, "splash").object();
    splash.addComponent<SplashScreen>();
    makeText(scene, splash, "SplashTitle", {{640, 360}, {800, 120}}, "GATEWATCH", 72);
    splash.setActive(false);

    Object& consent =
        makeImage(scene, canvas, "PrivacyPolicy", fillParent(), {0.08f, 0.1f, 0.14f, 1}).object();
    PrivacyPolicy& policy = consent.addComponent<PrivacyPolicy>();
    makeText(scene, consent, "ConsentTitle", {{640, 170}, {900, 70}}, "Privacy Policy", 44);
    makeText(scene, consent, "ConsentBody", {{640, 300}, {900, 160}},
             "We store your progress and settings on this device and show ads. Read our privacy policy "
             "for what the ad network collects. Tap Continue to agree.",
             22);
    makeButton(scene, consent, "PrivacyButton", {{640, 430}, {360, 56}}, "Read the Privacy Policy", &policy,
               "OnClickPrivayButton");
    makeButton(scene, consent, "ContinueButton", {{780, 560}, {240, 72}}, "Continue", &policy,
               "OnClickContinueButton");
    makeButton(scene, consent, "QuitButton", {{500, 560}, {240, 72}}, "Quit", &policy, "OnClickQuitButton");
}

} // namespace gw::scenes

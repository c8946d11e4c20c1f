// The comfort settings on the player camera: the chosen field of view in both views (and in the
// console's player inspector), camera bob off, and the look component's sensitivities and invert Y.
#include <gtest/gtest.h>

#include <string>

#include "camera/CameraControl.h"
#include "common/ComfortSettings.h"
#include "platform/kits/shooter/PlayerAiming.h"
#include "platform/kits/shooter/PlayerConsole.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/player_test_scene.h"
#include "platform/render/Camera.h"
#include "platform/store/SettingsSystem.h"

namespace gw::test {
namespace {

// Adds a camera and a CameraControl to the rig's camera object and ties the control to the rig's
// player, so a written setting can be followed through to the view and the look component.
class ComfortCamera : public PlayerYard {
  protected:
    ComfortCamera() {
        view = &rig.camera->addComponent<gw::Camera>();
        cam = &rig.camera->addComponent<CameraControl>();
        cam->playerObj = rig.player;
        cam->offset = {0.4f, 0.5f};
        cam->clipMask = 1u << 0;
    }
    PlayerAiming& aiming() { return *rig.player->getComponent<PlayerAiming>(); }
    // Runs the console command afresh on each call, so the text reflects the frames stepped so
    // far. A failing command marks the test failed with its error text, and whatever reached out
    // is still returned.
    std::string inspect() {
        std::string out, error;
        EXPECT_TRUE(playerInspectCommand({}, out, error)) << error;
        return out;
    }
    gw::Camera* view = nullptr;
    CameraControl* cam = nullptr;
};

TEST_F(ComfortCamera, FieldOfViewReachesTheCameraInFirstAndThirdPerson) {
    writeComfort(settings(), ComfortSetting::FieldOfView, 100);
    stepSeconds(0.5f);
    ASSERT_FALSE(cam->thirdPersonActive);
    EXPECT_FLOAT_EQ(view->fieldOfView(), 100);
    // This matches raw text, so the quotes, the lack of a space after the colon and the decimal
    // all count.
    EXPECT_NE(inspect().find("\"fieldOfView\":100.0"), std::string::npos) << inspect();

    tapAndStep("view");
    stepSeconds(0.6f);
    ASSERT_TRUE(cam->thirdPersonActive);
    writeComfort(settings(), ComfortSetting::FieldOfView, 80); // changed while orbiting
    stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(view->fieldOfView(), 80);
    EXPECT_NE(inspect().find("\"thirdPerson\":true"), std::string::npos);
    EXPECT_NE(inspect().find("\"fieldOfView\":80.0"), std::string::npos) << inspect();

    // Aiming still zooms from the chosen view.
    input().press("aim");
    stepSeconds(1);
    // The bound is 79 rather than 80 so that rounding around the chosen value can't pass for a
    // zoom.
    EXPECT_LT(view->fieldOfView(), 79);
    input().release("aim");
}

TEST_F(ComfortCamera, BobSensitivityAndInvertYReachTheKit) {
    stepFrames(1);
    const float hipBob = aiming().hipBobAmount;
    // If the bob started at zero, the later check for zero would pass without the setting doing
    // anything.
    ASSERT_GT(hipBob, 0);
    PlayerLook& look = *rig.look;
    const float mouse = look.sensitivity;

    writeComfort(settings(), ComfortSetting::CameraBob, 0);
    writeComfort(settings(), ComfortSetting::MouseSensitivity, 50);
    writeComfort(settings(), ComfortSetting::PadSensitivity, 200);
    writeComfort(settings(), ComfortSetting::InvertY, 1);
    stepFrames(2);
    EXPECT_EQ(aiming().hipBobAmount, 0);
    EXPECT_EQ(aiming().aimBobAmount, 0);
    // The sensitivities are percentages: 50 halves the scene's own mouse value and 200 makes the
    // pad factor 2, while touch, not written here, stays at 1.
    EXPECT_FLOAT_EQ(look.sensitivity, mouse * 0.5f);
    EXPECT_FLOAT_EQ(look.padSensitivity, 2);
    EXPECT_FLOAT_EQ(look.touchSensitivity, 1);

    // A pad pushed up turns the view down, at twice the speed.
    const float before = look.vertical;
    // Axis 3 times pad factor 2 gives 6 for the one frame stepped, and the inverted Y subtracts
    // it.
    input().setAxis("Pad Look Y", 3);
    stepFrames(1);
    EXPECT_FLOAT_EQ(look.vertical, before - 6);
    input().setAxis("Pad Look Y", 0);

    writeComfort(settings(), ComfortSetting::CameraBob, 1);
    stepFrames(2);
    EXPECT_FLOAT_EQ(aiming().hipBobAmount, hipBob) << "the scene's own amount comes back";
}

} // namespace
} // namespace gw::test

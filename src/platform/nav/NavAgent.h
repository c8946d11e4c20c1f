#pragma once
// A scene object walking the navigation mesh. The object follows its agent: its position every frame,
// and, with rotation updates on, its yaw turned towards the walking direction at the angular speed.
// While disabled the agent neither moves nor blocks others; enabled again it walks on to its
// destination, unless its object was moved meanwhile (then it starts afresh where the object stands).
#include <cmath>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/nav/NavCrowd.h"

namespace gw {

class NavSystem;

class NavAgent : public Component {
  public:
    float speed() const { return params_.speed; }
    void setSpeed(float speed);
    float acceleration() const { return params_.acceleration; }
    void setAcceleration(float acceleration);
    float angularSpeed() const { return angularSpeed_; } ///< degrees per second
    void setAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
    float stoppingDistance() const { return params_.stoppingDistance; }
    void setStoppingDistance(float distance);
    float radius() const { return params_.radius; }
    void setRadius(float radius);
    float height() const { return params_.height; }
    void setHeight(float height);
    bool avoidsOthers() const { return params_.avoidsOthers; } ///< see NavAgentParams
    void setAvoidsOthers(bool avoids);
    bool keepsToPath() const { return params_.keepsToPath; } ///< see NavAgentParams
    void setKeepsToPath(bool keeps);
    bool updateRotation() const { return updateRotation_; }
    void setUpdateRotation(bool update) { updateRotation_ = update; }

    // False (nothing changes) when the agent is disabled, off the mesh, or nothing walkable is near.
    bool setDestination(Vec3 destination);
    Vec3 destination() const;
    // Stopping brakes and keeps the destination; resuming walks on to it.
    void stop() { setStopped(true); }
    void resume() { setStopped(false); }
    void setStopped(bool stopped);
    bool isStopped() const { return stopped_; }

    bool hasPath() const;
    bool pathPending() const;
    bool isOnNavMesh() const;
    float remainingDistance() const;
    Vec3 velocity() const;
    // Whether the crowd's next update moves it: always at full rate, only on its turn at the low rate
    // (NavFocus). What decides how it walks need only be worked out before such an update.
    bool stepsNext() const;
    // Moves agent and object to `position` at once, dropping the path; true when it lands on the mesh.
    bool warp(Vec3 position);

    const char* typeName() const override { return "NavAgent"; }

  protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class NavSystem;
    NavCrowd* crowd() const;
    void pushParams();

    NavSystem* system_ = nullptr; // set while registered
    int crowdId_ = -1;            // slot in the system's crowd, -1 without one
    NavAgentParams params_;
    float angularSpeed_ = 120;
    bool updateRotation_ = true;
    bool stopped_ = false;
    // The turn the system last gave the object: its rotation right after, and the angles it was made of
    // (kept, rather than read back out of the rotation, while nothing else turns the object).
    Quat turned_{0, 0, 0, 0};
    Vec3 turnedAngles_;
    // The heading (degrees) of the velocity it was worked out for, and a heading the turn above was found
    // facing already (NaN: none since it last turned).
    float heading_ = 0, headedX_ = NAN, headedZ_ = NAN;
    float facedHeading_ = NAN;
};

} // namespace gw

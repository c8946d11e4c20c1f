#pragma once
// A follow camera or follower object: keeps an offset from its target and aims at it (or copies its
// rotation), late in the frame so the target has finished moving.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class CameraFollowRotate : public gw::Behaviour {
  public:
    gw::Handle<gw::Object> target;
    gw::Handle<gw::Object> LookPoint; ///< not used for the result
    gw::Vec3 offsetPosition;
    gw::Vec3 offsetRoation; ///< not read
    gw::Space offsetPositionSpace = gw::Space::Self;
    bool lookAt = true;
    bool kid = false; ///< not read

    const char* typeName() const override { return "CameraFollowRotate"; }
    void lateUpdate() override { Refresh(); }
    void Refresh();
};

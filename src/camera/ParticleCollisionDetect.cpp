/*
 * Writes one info line per collision callback, with no filtering of repeated hits.
 */
#include "camera/ParticleCollisionDetect.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"

void ParticleCollisionDetect::onParticleCollision(gw::Object& other) { gw::Log::info(other.name()); }

/*
 * Joins the audio system's listener list on enable and leaves it on disable or destruction,
 * whichever comes first, as removal nulls system_.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

namespace gw {

AudioListener::~AudioListener() {
    if (system_) system_->removeListener(*this);
}

void AudioListener::onEnable() { engine().system<AudioSystem>().addListener(*this); }

void AudioListener::onDisable() {
    if (system_) system_->removeListener(*this);
}

} // namespace gw

#pragma once
// The front end's sounds, all through the sound service with clips from the catalogue: the click
// (the generic button clip once as an effect), the menu music and the two switches.
void playClick();
void playMenuMusic();
void setEffectsEnabled(bool enabled);
void setMusicEnabled(bool enabled);
// False once the sound service has ended (the application is quitting).
bool soundServiceAvailable();

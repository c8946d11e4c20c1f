#pragma once
// The size of the surface the current OpenGL context draws into, asked of GLX or EGL themselves. SDL's
// window and drawable sizes can be what it asked the system for rather than what it got: a full-screen
// request no window manager answers leaves SDL reporting the screen's size while the window keeps its
// own, and the offscreen driver's surface never changes size at all.
namespace gw::gl {

enum class SurfaceApi { Glx, Egl, Unknown };

// Which of the two serves SDL's current video driver (x11: GLX unless told to use EGL; offscreen,
// wayland and kmsdrm: EGL).
SurfaceApi currentSurfaceApi();

// False (and nothing written) when the API is unknown or has no current surface.
bool currentSurfaceSize(SurfaceApi api, int& width, int& height);

} // namespace gw::gl

// Kept apart: the GLX header brings in Xlib's macros (None, Bool, Status ...).
#include "platform/backend/sdl_gl/GlSurface.h"

#include <epoxy/egl.h>
#include <epoxy/glx.h>

#include <SDL.h>

#include <cstring>
#include <initializer_list>

namespace gw::gl {

SurfaceApi currentSurfaceApi() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL has no current driver until its video part is started.
    if (!driver) return SurfaceApi::Unknown;
    // On x11 either API can serve, so the hint that makes SDL choose EGL decides; the drivers
    // below have EGL alone.
    if (std::strcmp(driver, "x11") == 0)
        return SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE) ? SurfaceApi::Egl
                                                                           : SurfaceApi::Glx;
    for (const char* egl : {"offscreen", "wayland", "kmsdrm"})
        if (std::strcmp(driver, egl) == 0) return SurfaceApi::Egl;
    return SurfaceApi::Unknown;
}

// Needs the context current on the calling thread. Both branches read into locals and assign the
// results last, so a failure leaves the caller's width and height as they were.
bool currentSurfaceSize(SurfaceApi api, int& width, int& height) {
    if (api == SurfaceApi::Glx) {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        if (!display || !drawable) return false;
        // glXQueryDrawable returns nothing, so a size still at zero is the sign that the query
        // gave none.
        unsigned w = 0, h = 0;
        glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
        glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
        if (w == 0 || h == 0) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    if (api == SurfaceApi::Egl) {
        const EGLDisplay display = eglGetCurrentDisplay();
        const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
        EGLint w = 0, h = 0;
        // EGL reports failure by its return value; a size of zero or less is refused as well.
        if (!eglQuerySurface(display, surface, EGL_WIDTH, &w) ||
            !eglQuerySurface(display, surface, EGL_HEIGHT, &h) || w <= 0 || h <= 0)
            return false;
        width = w;
        height = h;
        return true;
    }
    return false;
}

} // namespace gw::gl

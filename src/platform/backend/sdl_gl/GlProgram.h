#pragma once
// Building the window's GLSL programs, in one place that says what went wrong.
// Needs a current OpenGL context.
#include <epoxy/gl.h>

#include <initializer_list>

namespace gw::gl {

// Compiles the vertex and fragment stages (each joined from its source pieces, in order) and links them.
// A stage that does not compile or a program that does not link gives one error line naming `name`
// ("renderer: the <name> shader does not compile: ...") and 0; nothing is left allocated then.
// `captured`: the vertex stage's outputs transform feedback writes, interleaved in one buffer.
GLuint linkProgram(const char* name, std::initializer_list<const char*> vertex,
                   std::initializer_list<const char*> fragment,
                   std::initializer_list<const char*> captured = {});

} // namespace gw::gl

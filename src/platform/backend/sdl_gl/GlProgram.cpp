/*
 * Compiles a vertex and a fragment stage from lists of source pieces and links them into one
 * program. Each failure is logged with the driver's message and returns 0 after deleting what was
 * created up to then, so callers only test the result.
 */
#include "platform/backend/sdl_gl/GlProgram.h"

#include <string>

#include "platform/core/Log.h"

namespace gw::gl {
namespace {

GLuint compileStage(GLenum type, std::initializer_list<const char*> sources, const char* name) {
    GLuint s = glCreateShader(type);
    // With no lengths given, every piece is read up to its terminating null, and GL joins the
    // pieces in list order.
    glShaderSource(s, static_cast<GLsizei>(sources.size()), sources.begin(), nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        Log::error(std::string("renderer: the ") + name + " shader does not compile: " + info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

GLuint linkProgram(const char* name, std::initializer_list<const char*> vertex,
                   std::initializer_list<const char*> fragment, std::initializer_list<const char*> captured) {
    const GLuint vs = compileStage(GL_VERTEX_SHADER, vertex, name);
    // The fragment stage is skipped once the vertex stage has failed, so one mistake gives one
    // error line.
    const GLuint fs = vs ? compileStage(GL_FRAGMENT_SHADER, fragment, name) : 0;
    if (!fs) {
        if (vs) glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // The captured outputs take effect only at linking, so they have to be named before it.
    if (captured.size() > 0)
        glTransformFeedbackVaryings(program, static_cast<GLsizei>(captured.size()), captured.begin(),
                                    GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(program);
    // The program keeps attached shaders alive; these calls only mark them to go along with it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        Log::error(std::string("renderer: the ") + name + " program does not link: " + info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace gw::gl

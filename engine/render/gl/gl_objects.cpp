/*
 * Compiles and links shader programs, and builds the framebuffers the renderer draws into.
 * Program::Build compiles both stages, binds attribute slots, links, and then lets ReadUniforms
 * record the locations that Uniform later answers from memory. A failure at any of these stages
 * returns an empty Program with the driver's log in `error`, and the owners from the header free
 * what was made so far. RenderTarget::Ensure compares the wanted size and format with the current
 * ones and remakes the attachments when they differ.
 */
#include "engine/render/gl/gl_objects.h"

#include <algorithm>

namespace eng::gl {
namespace {

// Returns 0 on failure, with the shader already deleted; otherwise the caller owns the shader and
// must delete it.
GLuint Compile(const Api& gl, GLenum kind, std::string_view source, std::string_view name,
               std::string* error) {
    const GLuint shader = gl.CreateShader(kind);
    const GLchar* text = source.data();
    // The explicit length is needed because a string_view need not end in a null character.
    const GLint length = static_cast<GLint>(source.size());
    gl.ShaderSource(shader, 1, &text, &length);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint logLength = 0;
        gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
        // At least one character, so the buffer exists even when the driver reports an empty log.
        std::string log(static_cast<std::size_t>(logLength > 0 ? logLength : 1), '\0');
        gl.GetShaderInfoLog(shader, logLength, nullptr, log.data());
        if (error) {
            *error = std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                     " shader: " + log;
        }
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

Program Program::Build(const Api& gl, std::string_view name, std::string_view vertex,
                       std::string_view fragment,
                       const std::vector<std::pair<GLuint, const char*>>& attributes,
                       std::string* error) {
    Program p;
    const GLuint vs = Compile(gl, GL_VERTEX_SHADER, vertex, name, error);
    if (!vs) return p;
    const GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, fragment, name, error);
    if (!fs) {
        gl.DeleteShader(vs);
        return p;
    }
    // Owned from here on, so the failed-link return below deletes the program.
    Object<ProgramKind> program(gl);
    gl.AttachShader(program.id(), vs);
    gl.AttachShader(program.id(), fs);
    // Attribute slots take effect at link time, so they are bound before LinkProgram.
    for (const auto& [index, attribute] : attributes)
        gl.BindAttribLocation(program.id(), index, attribute);
    gl.LinkProgram(program.id());
    // Linked programs keep what they need; the shaders can go.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program.id(), GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint logLength = 0;
        gl.GetProgramiv(program.id(), GL_INFO_LOG_LENGTH, &logLength);
        std::string log(static_cast<std::size_t>(logLength > 0 ? logLength : 1), '\0');
        gl.GetProgramInfoLog(program.id(), logLength, nullptr, log.data());
        if (error) *error = std::string(name) + " program: " + log;
        return p;
    }
    p.program_ = std::move(program);
    p.ReadUniforms(gl);
    return p;
}

// Needs a linked program. For an array the driver reports "uName[0]", which is stored as "uName".
void Program::ReadUniforms(const Api& gl) {
    GLint count = 0, longest = 0;
    gl.GetProgramiv(program_.id(), GL_ACTIVE_UNIFORMS, &count);
    gl.GetProgramiv(program_.id(), GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // The reported longest length includes the terminating null; `length` below leaves it out.
    std::string name(static_cast<std::size_t>(std::max(longest, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.GetActiveUniform(program_.id(), static_cast<GLuint>(i),
                            static_cast<GLsizei>(name.size()), &length, &size, &type, name.data());
        std::string found(name.data(), static_cast<std::size_t>(std::max(length, 0)));
        // An array answers as its first element; it is set by its plain name.
        if (found.ends_with("[0]")) found.resize(found.size() - 3);
        const GLint location = gl.GetUniformLocation(program_.id(), found.c_str());
        // Uniforms inside a uniform block have no location (-1) and are left out.
        if (location >= 0) uniforms_.emplace(std::move(found), location);
    }
}

GLint Program::Uniform(std::string_view name) const {
    const auto it = uniforms_.find(name);
    return it == uniforms_.end() ? -1 : it->second;
}

// When it remakes the target it leaves framebuffer 0 bound and the new texture bound to the active
// unit, so callers bind what they need afterwards.
bool RenderTarget::Ensure(const Api& gl, int w, int h, int depthBufferBits, bool linearFilter,
                          bool halfFloatChannels) {
    w = w > 0 ? w : 1;
    h = h > 0 ? h : 1;
    // Normalised before the comparison: a request for 32 becomes 24, and asking for 32 again does
    // not remake the target.
    const int bits = depthBufferBits <= 0 ? 0 : depthBufferBits == 16 ? 16 : 24;
    if (framebuffer && w == width && h == height && bits == depthBits && linearFilter == linear &&
        halfFloatChannels == halfFloat)
        return true;
    // Assigning a fresh owner deletes the object it held before.
    framebuffer = Framebuffer(gl);
    color = Texture(gl);
    // Starts empty, so a target remade without depth does not keep its old depth buffer.
    depth = Renderbuffer();
    width = w;
    height = h;
    depthBits = bits;
    linear = linearFilter;
    halfFloat = halfFloatChannels;
    gl.BindTexture(GL_TEXTURE_2D, color.id());
    if (halfFloat) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    } else {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.id(), 0);
    if (bits > 0) {
        depth = Renderbuffer(gl);
        gl.BindRenderbuffer(GL_RENDERBUFFER, depth.id());
        gl.RenderbufferStorage(GL_RENDERBUFFER,
                               bits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, w, h);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   depth.id());
    }
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

}  // namespace eng::gl

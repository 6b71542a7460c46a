#pragma once
// Owners of OpenGL objects: each deletes its object when it goes, and moves but never copies.
// They must go before the context that made them (the renderer is destroyed before its window).
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/gl/gl_api.h"

namespace eng::gl {

template <class Kind>
class Object {
public:
    Object() = default;
    explicit Object(const Api& gl) : gl_(&gl), id_(Kind::Create(gl)) {}
    Object(const Api& gl, GLuint id) : gl_(&gl), id_(id) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    Object(Object&& o) noexcept : gl_(o.gl_), id_(std::exchange(o.id_, 0)) {}
    Object& operator=(Object&& o) noexcept {
        if (this != &o) {
            Reset();
            gl_ = o.gl_;
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    ~Object() { Reset(); }

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Reset() {
        if (id_ && gl_) Kind::Delete(*gl_, id_);
        id_ = 0;
    }

private:
    const Api* gl_ = nullptr;
    GLuint id_ = 0;
};

struct BufferKind {
    static GLuint Create(const Api& gl) {
        GLuint id = 0;
        gl.GenBuffers(1, &id);
        return id;
    }
    static void Delete(const Api& gl, GLuint id) { gl.DeleteBuffers(1, &id); }
};
struct VertexArrayKind {
    static GLuint Create(const Api& gl) {
        GLuint id = 0;
        gl.GenVertexArrays(1, &id);
        return id;
    }
    static void Delete(const Api& gl, GLuint id) { gl.DeleteVertexArrays(1, &id); }
};
struct TextureKind {
    static GLuint Create(const Api& gl) {
        GLuint id = 0;
        gl.GenTextures(1, &id);
        return id;
    }
    static void Delete(const Api& gl, GLuint id) { gl.DeleteTextures(1, &id); }
};
struct FramebufferKind {
    static GLuint Create(const Api& gl) {
        GLuint id = 0;
        gl.GenFramebuffers(1, &id);
        return id;
    }
    static void Delete(const Api& gl, GLuint id) { gl.DeleteFramebuffers(1, &id); }
};
struct RenderbufferKind {
    static GLuint Create(const Api& gl) {
        GLuint id = 0;
        gl.GenRenderbuffers(1, &id);
        return id;
    }
    static void Delete(const Api& gl, GLuint id) { gl.DeleteRenderbuffers(1, &id); }
};
struct ProgramKind {
    static GLuint Create(const Api& gl) { return gl.CreateProgram(); }
    static void Delete(const Api& gl, GLuint id) { gl.DeleteProgram(id); }
};

using Buffer = Object<BufferKind>;
using VertexArray = Object<VertexArrayKind>;
using Texture = Object<TextureKind>;
using Framebuffer = Object<FramebufferKind>;
using Renderbuffer = Object<RenderbufferKind>;

// A linked shader program. The locations of its uniforms are read once, when it links, so
// drawing never asks the driver for them.
class Program {
public:
    Program() = default;
    // Compiles and links; on failure the program is empty and `error` says why.
    static Program Build(const Api& gl, std::string_view name, std::string_view vertex,
                         std::string_view fragment,
                         const std::vector<std::pair<GLuint, const char*>>& attributes,
                         std::string* error);
    GLuint id() const { return program_.id(); }
    explicit operator bool() const { return static_cast<bool>(program_); }
    // -1 for a name the program does not use (setting it is then ignored, as in OpenGL).
    GLint Uniform(std::string_view name) const;

private:
    void ReadUniforms(const Api& gl);

    Object<ProgramKind> program_;
    std::map<std::string, GLint, std::less<>> uniforms_;
};

// A colour texture and a depth buffer to draw into.
struct RenderTarget {
    Framebuffer framebuffer;
    Texture color;
    Renderbuffer depth;
    int width = 0, height = 0;
    int depthBits = 0;       // 0 (none), 16 or 24 (any other count takes 24)
    bool linear = true;      // bilinear filtering, else nearest
    bool halfFloat = false;  // 16-bit float channels, else 8-bit

    // Remakes the target when its size or format changes (no-op when unchanged); false when
    // incomplete.
    bool Ensure(const Api& gl, int w, int h, int depthBufferBits, bool linearFilter = true,
                bool halfFloatChannels = false);
};

}  // namespace eng::gl

/*
 * Declares a table of OpenGL entry points from one macro list, so the set of functions is written
 * down in a single place. Each row pairs a function's name, without its gl prefix, with the
 * pointer type from glcorearb.h; Api expands the rows into members, and Load is the step that
 * fills them. Drawing code then calls through the table, as in gl.BindBuffer(...), which means
 * Load must have succeeded with the context current before the first such call. To use another
 * OpenGL function, add a row; each row but the last needs its trailing backslash, or the list ends
 * early.
 */
#pragma once
// The OpenGL 3.3 core functions the renderer calls, looked up through SDL once a context is
// current. One table per context, handed to whatever draws; nothing is global.
#include <string>

#include <GL/glcorearb.h>

namespace eng::gl {

// name, type of the pointer
#define TORUS_GL_FUNCTIONS(X)                                      \
    X(GetString, PFNGLGETSTRINGPROC)                               \
    X(GetIntegerv, PFNGLGETINTEGERVPROC)                           \
    X(GetError, PFNGLGETERRORPROC)                                 \
    X(Viewport, PFNGLVIEWPORTPROC)                                 \
    X(Scissor, PFNGLSCISSORPROC)                                   \
    X(Enable, PFNGLENABLEPROC)                                     \
    X(Disable, PFNGLDISABLEPROC)                                   \
    X(ClearColor, PFNGLCLEARCOLORPROC)                             \
    X(ClearDepth, PFNGLCLEARDEPTHPROC)                             \
    X(Clear, PFNGLCLEARPROC)                                       \
    X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)               \
    X(DepthMask, PFNGLDEPTHMASKPROC)                               \
    X(DepthFunc, PFNGLDEPTHFUNCPROC)                               \
    X(CullFace, PFNGLCULLFACEPROC)                                 \
    X(FrontFace, PFNGLFRONTFACEPROC)                               \
    X(PixelStorei, PFNGLPIXELSTOREIPROC)                           \
    X(ReadPixels, PFNGLREADPIXELSPROC)                             \
    X(ReadBuffer, PFNGLREADBUFFERPROC)                             \
    X(Finish, PFNGLFINISHPROC)                                     \
    X(Flush, PFNGLFLUSHPROC)                                       \
    X(GenBuffers, PFNGLGENBUFFERSPROC)                             \
    X(DeleteBuffers, PFNGLDELETEBUFFERSPROC)                       \
    X(BindBuffer, PFNGLBINDBUFFERPROC)                             \
    X(BufferData, PFNGLBUFFERDATAPROC)                             \
    X(BufferSubData, PFNGLBUFFERSUBDATAPROC)                       \
    X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                   \
    X(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)             \
    X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC)                   \
    X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)   \
    X(DisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) \
    X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)           \
    X(VertexAttrib4f, PFNGLVERTEXATTRIB4FPROC)                     \
    X(VertexAttrib3f, PFNGLVERTEXATTRIB3FPROC)                     \
    X(DrawElements, PFNGLDRAWELEMENTSPROC)                         \
    X(DrawArrays, PFNGLDRAWARRAYSPROC)                             \
    X(CreateShader, PFNGLCREATESHADERPROC)                         \
    X(ShaderSource, PFNGLSHADERSOURCEPROC)                         \
    X(CompileShader, PFNGLCOMPILESHADERPROC)                       \
    X(GetShaderiv, PFNGLGETSHADERIVPROC)                           \
    X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                 \
    X(DeleteShader, PFNGLDELETESHADERPROC)                         \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC)                       \
    X(AttachShader, PFNGLATTACHSHADERPROC)                         \
    X(BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)             \
    X(LinkProgram, PFNGLLINKPROGRAMPROC)                           \
    X(GetProgramiv, PFNGLGETPROGRAMIVPROC)                         \
    X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)               \
    X(DeleteProgram, PFNGLDELETEPROGRAMPROC)                       \
    X(UseProgram, PFNGLUSEPROGRAMPROC)                             \
    X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)             \
    X(GetActiveUniform, PFNGLGETACTIVEUNIFORMPROC)                 \
    X(Uniform1i, PFNGLUNIFORM1IPROC)                               \
    X(Uniform1f, PFNGLUNIFORM1FPROC)                               \
    X(Uniform2f, PFNGLUNIFORM2FPROC)                               \
    X(Uniform3f, PFNGLUNIFORM3FPROC)                               \
    X(Uniform4f, PFNGLUNIFORM4FPROC)                               \
    X(UniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)                 \
    X(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                 \
    X(GenTextures, PFNGLGENTEXTURESPROC)                           \
    X(DeleteTextures, PFNGLDELETETEXTURESPROC)                     \
    X(BindTexture, PFNGLBINDTEXTUREPROC)                           \
    X(ActiveTexture, PFNGLACTIVETEXTUREPROC)                       \
    X(TexImage2D, PFNGLTEXIMAGE2DPROC)                             \
    X(TexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                       \
    X(TexParameteri, PFNGLTEXPARAMETERIPROC)                       \
    X(GenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                   \
    X(DeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)             \
    X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                   \
    X(FramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)         \
    X(FramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)   \
    X(CheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)     \
    X(GenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)                 \
    X(DeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)           \
    X(BindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)                 \
    X(RenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)           \
    X(BlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                   \
    X(FenceSync, PFNGLFENCESYNCPROC)                               \
    X(ClientWaitSync, PFNGLCLIENTWAITSYNCPROC)                     \
    X(DeleteSync, PFNGLDELETESYNCPROC)

// The members start null, and calling through one before Load has filled it is undefined
// behaviour. The owners in gl_objects.h keep the address of this table, not a copy, to delete
// their objects later: the table must stay at one address and outlive them. The pointers belong to
// the context that was current when they were looked up, since some platforms give different
// addresses for different contexts.
struct Api {
// Turns one row into one member: X(Finish, PFNGLFINISHPROC) becomes `PFNGLFINISHPROC Finish =
// nullptr;`. The semicolon is part of the expansion, which is why the rows carry none. The helper
// is undefined again after use so that it does not leak into the files that include this header,
// while the list itself stays defined and can be expanded again with another helper.
#define TORUS_GL_MEMBER(name, type) type name = nullptr;
    // The helper is passed by name and the list applies it to its rows in order, so members are
    // laid out as the rows are written. A name listed twice would declare a member twice and fail
    // to compile, and a misspelt pointer type fails here too. Code that names a function with no
    // row does not compile either, so a forgotten row shows at build time, not while drawing.
    TORUS_GL_FUNCTIONS(TORUS_GL_MEMBER)
#undef TORUS_GL_MEMBER

    // Looks every function up in the current context; false (naming the first missing one
    // in `error`) when the driver lacks one.
    bool Load(std::string* error);
};

}  // namespace eng::gl

// GlExtSupport: the OpenGL extensions the device uses, probed once per context with the context
// current: one flag per extension, the entry points fetched through SDL, and the limits read
// with them. The window-system extensions are those this platform can give: swap control when
// SDL can set the swap interval, and render targets ("WGL_ARB_pbuffer") when framebuffer
// objects exist.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
enum EGlExt {
  GlExt_CompiledVertexArray = 0,
  GlExt_Multitexture,
  GlExt_Bgra,
  GlExt_TextureEdgeClamp,
  GlExt_TextureLodBias,
  GlExt_TextureCompression,       // the ARB or the EXT form
  GlExt_TextureCompressionS3tc,
  GlExt_GenerateMipmap,
  GlExt_TextureFilterAnisotropic,
  GlExt_DrawRangeElements,
  GlExt_RegisterCombiners,
  GlExt_RegisterCombiners2,
  GlExt_TextureShader,
  GlExt_TextureShader2,
  GlExt_TextureShader3,
  GlExt_AtiFragmentShader,
  GlExt_FragmentProgram,
  GlExt_FramebufferObject,        // the ARB or the EXT form
  GlExt_PackInvert,               // read-backs may come top row first
  WglExt_PixelFormat,
  WglExt_Pbuffer,
  WglExt_SwapControl,
  GlExts_Last
};

// ---- types -----------------------------------------------------------------------------------
struct CGlExtSupport {
  int               m_probed;
  int               m_versionMajor;
  int               m_versionMinor;
  uint8_t           m_has[GlExts_Last];
  int32_t           m_maxTextureUnits;       // 1 without multitexture
  int32_t           m_maxElementsVertices;
  int32_t           m_maxElementsIndices;
  float             m_maxAnisotropy;         // 1 without anisotropic filtering

  PFNGLLOCKARRAYSEXTPROC                 glLockArraysEXT;
  PFNGLUNLOCKARRAYSEXTPROC               glUnlockArraysEXT;
  PFNGLACTIVETEXTUREARBPROC              glActiveTextureARB;
  PFNGLCLIENTACTIVETEXTUREARBPROC        glClientActiveTextureARB;
  PFNGLMULTITEXCOORD2FARBPROC            glMultiTexCoord2fARB;
  PFNGLCOMPRESSEDTEXIMAGE2DARBPROC       glCompressedTexImage2DARB;
  PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC    glCompressedTexSubImage2DARB;
  PFNGLDRAWRANGEELEMENTSEXTPROC          glDrawRangeElementsEXT;
  PFNGLPROGRAMSTRINGARBPROC              glProgramStringARB;
  PFNGLBINDPROGRAMARBPROC                glBindProgramARB;
  PFNGLPROGRAMLOCALPARAMETER4FVARBPROC   glProgramLocalParameter4fvARB;
  PFNGLDELETEPROGRAMSARBPROC             glDeleteProgramsARB;
  PFNGLGENPROGRAMSARBPROC                glGenProgramsARB;
  PFNGLISPROGRAMARBPROC                  glIsProgramARB;
  PFNGLGENFRAMEBUFFERSPROC               glGenFramebuffers;
  PFNGLDELETEFRAMEBUFFERSPROC            glDeleteFramebuffers;
  PFNGLBINDFRAMEBUFFERPROC               glBindFramebuffer;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC       glFramebufferRenderbuffer;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC        glCheckFramebufferStatus;
  PFNGLGENRENDERBUFFERSPROC              glGenRenderbuffers;
  PFNGLDELETERENDERBUFFERSPROC           glDeleteRenderbuffers;
  PFNGLBINDRENDERBUFFERPROC              glBindRenderbuffer;
  PFNGLRENDERBUFFERSTORAGEPROC           glRenderbufferStorage;
  PFNGLGETRENDERBUFFERPARAMETERIVPROC    glGetRenderbufferParameteriv;
};

// The probe's results for the current context.
extern CGlExtSupport g_glExt;

// ---- interface -------------------------------------------------------------------------------
// Whether a whole space-separated token of the list equals the name, letter case ignored.
int         GlExtIsPresent       (const char* extensions, const char* name);
// Probes the current context (a second probe without GlExtForget keeps the first). swapControl
// says whether the swap interval can be set. 0 when the version is below 1.2 or unreadable.
int         GlExtProbe           (int swapControl);
// Forgets the strings, flags and entry points (the context is going).
void        GlExtForget          ();
inline bool GlExtHas             (EGlExt ext) { return g_glExt.m_has[ext] != 0; }

// GlExtSupport: the extension probe.
#include "gx/CGxDeviceOpenGL/GlExtSupport.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

// Finds out what the current OpenGL context offers and records it in g_glExt, which is read
// through GlExtHas. GlExtProbe clears the record, checks the version and sets flags from the
// extension list; the helpers then withdraw flags whose functions can't be fetched, and the limits
// are read last, for the flags that remain. That order matters, since each step relies on flags
// set by earlier ones. The result stands until GlExtForget.
CGlExtSupport g_glExt;

namespace {

// Links a slot in m_has to one extension name. Texture compression and framebuffer objects aren't
// in the table, because each goes by two names and has its own probe.
struct CGlExtName {
  EGlExt            ext;
  const char*       name;
};

// In probe order; the window-system extensions are decided by the platform below.
constexpr CGlExtName s_glExtNames[] = {
    {GlExt_CompiledVertexArray, "GL_EXT_compiled_vertex_array"},
    {GlExt_Multitexture, "GL_ARB_multitexture"},
    {GlExt_Bgra, "GL_EXT_bgra"},
    {GlExt_TextureEdgeClamp, "GL_EXT_texture_edge_clamp"},
    {GlExt_TextureLodBias, "GL_EXT_texture_lod_bias"},
    {GlExt_TextureCompressionS3tc, "GL_EXT_texture_compression_s3tc"},
    {GlExt_GenerateMipmap, "GL_SGIS_generate_mipmap"},
    {GlExt_TextureFilterAnisotropic, "GL_EXT_texture_filter_anisotropic"},
    {GlExt_DrawRangeElements, "GL_EXT_draw_range_elements"},
    {GlExt_RegisterCombiners, "GL_NV_register_combiners"},
    {GlExt_RegisterCombiners2, "GL_NV_register_combiners2"},
    {GlExt_TextureShader, "GL_NV_texture_shader"},
    {GlExt_TextureShader2, "GL_NV_texture_shader2"},
    {GlExt_TextureShader3, "GL_NV_texture_shader3"},
    {GlExt_AtiFragmentShader, "GL_ATI_fragment_shader"},
    {GlExt_FragmentProgram, "GL_ARB_fragment_program"},
    {GlExt_PackInvert, "GL_MESA_pack_invert"},
};

// Writes the slot even on failure, leaving it null. Some systems return an address for functions
// the driver lacks, so callers check the extension list first.
template <class T>
bool Fetch(T* slot, const char* name) {
  *slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  return *slot != nullptr;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// The token isn't null-terminated, hence the length. "GL_NV_texture_shader2" doesn't match
// "GL_NV_texture_shader", as the name ends at index 20; the final test rejects the reverse case.
bool TokenEquals(const char* token, size_t length, const char* name) {
  for (size_t i = 0; i < length; ++i)
    if (!name[i] || Lower(token[i]) != Lower(name[i]))
      return false;
  return name[length] == 0;
}

// Needs the S3TC flag already set from the list. Afterwards that flag also promises that both
// upload functions were fetched, which ITexUploadLevel relies on.
void ProbeCompression(const char* extensions) {
  bool arb = GlExtIsPresent(extensions, "GL_ARB_texture_compression");
  // The EXT form is looked for only when the ARB one is absent.
  bool ext = !arb && GlExtIsPresent(extensions, "GL_EXT_texture_compression");
  if (!(arb || ext) || !GlExtHas(GlExt_TextureCompressionS3tc)) {
    g_glExt.m_has[GlExt_TextureCompressionS3tc] = 0;
    return;
  }
  // Either form fills the same two slots, so the uploading code needn't know which was found.
  bool entries = arb ? Fetch(&g_glExt.glCompressedTexImage2DARB, "glCompressedTexImage2DARB") &&
                           Fetch(&g_glExt.glCompressedTexSubImage2DARB, "glCompressedTexSubImage2DARB")
                     : Fetch(&g_glExt.glCompressedTexImage2DARB, "glCompressedTexImage2DEXT") &&
                           Fetch(&g_glExt.glCompressedTexSubImage2DARB, "glCompressedTexSubImage2DEXT");
  g_glExt.m_has[GlExt_TextureCompression]     = entries;
  g_glExt.m_has[GlExt_TextureCompressionS3tc] = entries;
}

void ProbeFramebufferObject(const char* extensions) {
  // The ARB extension uses the plain core function names; the EXT one appends its suffix to each.
  const char* suffix = GlExtIsPresent(extensions, "GL_ARB_framebuffer_object") ? ""
                       : GlExtIsPresent(extensions, "GL_EXT_framebuffer_object") ? "EXT"
                                                                                   : nullptr;
  if (!suffix)
    return;
  auto fetch = [suffix](auto* slot, const char* name) {
    char full[64];
    snprintf(full, sizeof full, "%s%s", name, suffix);
    return Fetch(slot, full);
  };
  // All ten functions are required. The chain stops at the first one missing, and later slots stay
  // null from GlExtForget.
  bool ok = fetch(&g_glExt.glGenFramebuffers, "glGenFramebuffers") &&
            fetch(&g_glExt.glDeleteFramebuffers, "glDeleteFramebuffers") &&
            fetch(&g_glExt.glBindFramebuffer, "glBindFramebuffer") &&
            fetch(&g_glExt.glFramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
            fetch(&g_glExt.glCheckFramebufferStatus, "glCheckFramebufferStatus") &&
            fetch(&g_glExt.glGenRenderbuffers, "glGenRenderbuffers") &&
            fetch(&g_glExt.glDeleteRenderbuffers, "glDeleteRenderbuffers") &&
            fetch(&g_glExt.glBindRenderbuffer, "glBindRenderbuffer") &&
            fetch(&g_glExt.glRenderbufferStorage, "glRenderbufferStorage") &&
            fetch(&g_glExt.glGetRenderbufferParameteriv, "glGetRenderbufferParameteriv");
  g_glExt.m_has[GlExt_FramebufferObject] = ok;
}

// An extension whose entry points are missing is treated as absent.
void FetchEntryPoints() {
  // The listed flag is replaced by the outcome of the fetch, so a set flag means these pointers
  // can be called.
  if (GlExtHas(GlExt_CompiledVertexArray))
    g_glExt.m_has[GlExt_CompiledVertexArray] =
        Fetch(&g_glExt.glLockArraysEXT, "glLockArraysEXT") && Fetch(&g_glExt.glUnlockArraysEXT, "glUnlockArraysEXT");
  if (GlExtHas(GlExt_Multitexture))
    g_glExt.m_has[GlExt_Multitexture] = Fetch(&g_glExt.glActiveTextureARB, "glActiveTextureARB") &&
                                        Fetch(&g_glExt.glClientActiveTextureARB, "glClientActiveTextureARB") &&
                                        Fetch(&g_glExt.glMultiTexCoord2fARB, "glMultiTexCoord2fARB");
  if (GlExtHas(GlExt_DrawRangeElements))
    g_glExt.m_has[GlExt_DrawRangeElements] = Fetch(&g_glExt.glDrawRangeElementsEXT, "glDrawRangeElementsEXT");
  if (GlExtHas(GlExt_FragmentProgram))
    g_glExt.m_has[GlExt_FragmentProgram] =
        Fetch(&g_glExt.glProgramStringARB, "glProgramStringARB") && Fetch(&g_glExt.glBindProgramARB, "glBindProgramARB") &&
        Fetch(&g_glExt.glProgramLocalParameter4fvARB, "glProgramLocalParameter4fvARB") &&
        Fetch(&g_glExt.glDeleteProgramsARB, "glDeleteProgramsARB") &&
        Fetch(&g_glExt.glGenProgramsARB, "glGenProgramsARB") && Fetch(&g_glExt.glIsProgramARB, "glIsProgramARB");
}

void ReadLimits() {
  // Preset because glGetIntegerv leaves the variable untouched on an error.
  GLint value = 1;
  if (GlExtHas(GlExt_Multitexture)) {
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &value);
    g_glExt.m_maxTextureUnits = value > 0 ? value : 1;
  }
  // Without this extension both element limits stay 0.
  if (GlExtHas(GlExt_DrawRangeElements)) {
    glGetIntegerv(GL_MAX_ELEMENTS_VERTICES_EXT, &value);
    g_glExt.m_maxElementsVertices = value;
    glGetIntegerv(GL_MAX_ELEMENTS_INDICES_EXT, &value);
    g_glExt.m_maxElementsIndices = value;
  }
  if (GlExtHas(GlExt_TextureFilterAnisotropic)) {
    GLfloat anisotropy = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    g_glExt.m_maxAnisotropy = anisotropy >= 1.0f ? anisotropy : 1.0f;
  }
}

}  // namespace

// Compares whole tokens because a substring search would find "GL_NV_texture_shader" inside
// "GL_NV_texture_shader2". A null list or an empty name counts as not present.
int GlExtIsPresent(const char* extensions, const char* name) {
  if (!extensions || !name || !*name)
    return 0;
  for (const char* p = extensions; *p;) {
    while (IsSpace(*p))
      ++p;
    const char* token = p;
    while (*p && !IsSpace(*p))
      ++p;
    // Trailing spaces leave an empty token at the end of the list, which is skipped.
    if (p > token && TokenEquals(token, (size_t)(p - token), name))
      return 1;
  }
  return 0;
}

int GlExtProbe(int swapControl) {
  if (g_glExt.m_probed)
    return 1;
  GlExtForget();
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Text after the numbers is ignored, so "2.1 Mesa" gives 2 and 1. A string that doesn't start
  // with a number, such as "OpenGL ES 3.2", fails the probe.
  if (!version || sscanf(version, "%d.%d", &g_glExt.m_versionMajor, &g_glExt.m_versionMinor) != 2)
    return 0;
  // 1.1 is refused, while 1.2 and 2.0 pass; the minor number counts only when the major is 1.
  if (g_glExt.m_versionMajor < 1 || (g_glExt.m_versionMajor == 1 && g_glExt.m_versionMinor < 2))
    return 0;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  for (const CGlExtName& entry : s_glExtNames)
    g_glExt.m_has[entry.ext] = (uint8_t)GlExtIsPresent(extensions, entry.name);
  FetchEntryPoints();
  ProbeCompression(extensions);
  ProbeFramebufferObject(extensions);
  g_glExt.m_has[WglExt_SwapControl] = swapControl != 0;
  // Copies the framebuffer flag, so it must come after ProbeFramebufferObject.
  g_glExt.m_has[WglExt_Pbuffer]     = g_glExt.m_has[GlExt_FramebufferObject];
  ReadLimits();
  // Set last, so a probe that returned early can be tried again.
  g_glExt.m_probed = 1;
  return 1;
}

void GlExtForget() {
  memset(&g_glExt, 0, sizeof g_glExt);
  // Fixed-function OpenGL has one texture unit even without multitexture, so 0 would be wrong
  // here, and 1 is the neutral anisotropy.
  g_glExt.m_maxTextureUnits = 1;
  g_glExt.m_maxAnisotropy   = 1.0f;
}

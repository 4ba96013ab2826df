// CGxDeviceOpenGl: textures. A texture's OpenGL name lives in its API slot; uploads pull the
// texels level by level from the texture's callback and send the whole level when the texture
// must be (re)created, else only its dirty rectangle.
#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"

#include "gx/CGxDeviceOpenGL/CGxOglInt.h"
#include "gx/CGxDeviceOpenGL/GlExtSupport.h"
#include "gx/GxInt.h"
#include "gx/GxLog.h"
#include "Images/blit/Blit.h"

using NQuillan::CiRect;

// Keeps OpenGL texture objects in step with the engine's textures. An upload binds the texture
// first, making its name if needed, then walks the levels and passes each to ITexUploadLevel,
// which takes a compressed or a plain path through this table. The texture's m_needsUpdate,
// m_needsCreation and m_needsFlagUpdate flags decide how much work is done, and ITexReleaseAll
// raises them again so that the next upload rebuilds the object. The table is indexed by texture
// format, so its rows must follow the enumeration's order.
const CGxOglTexFormat g_oglTexFormats[GxTexFormats_Last] = {
    {0, 0, 0, 0},
    {GL_RGBA8, GL_BGRA_EXT, GL_UNSIGNED_INT_8_8_8_8_REV, 4},
    {GL_RGBA4, GL_BGRA_EXT, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2},
    {GL_RGB5_A1, GL_BGRA_EXT, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2},
    {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0}};

namespace {

// Indexed by m_filter. The last two entries are equal because anisotropy is a separate texture
// parameter on top of trilinear filtering.
constexpr GLenum s_minFilters[5] = {GL_NEAREST, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR,
                                    GL_LINEAR_MIPMAP_LINEAR};

// Rounds down: 256 and 300 both give 8, and 0 gives 0 just as 1 does.
uint32_t Log2(uint32_t value) {
  uint32_t log = 0;
  while (value > 1) {
    value >>= 1;
    ++log;
  }
  return log;
}

uint32_t AtLeast1(uint32_t value) { return value ? value : 1; }
// A DXT block covers 4 x 4 texels, so even a 1 x 1 level takes up a full block.
uint32_t AtLeast4(uint32_t value) { return value < 4 ? 4 : value; }

int32_t Clamp(int32_t value, int32_t lo, int32_t hi) { return value < lo ? lo : value > hi ? hi : value; }

// The dirty rectangle in a level's texels: shifted down by the level (maxima rounded up, so no
// dirty texel is lost) and clamped to the level.
CiRect LevelRect(const CiRect& rect, uint32_t level, uint32_t width, uint32_t height) {
  // At level 2 round is 3, so columns 5 to 9 (maximum exclusive) become 5 >> 2 = 1 to (9 + 3) >> 2
  // = 3. Without the rounding the maximum would be 2 and the texel holding column 8 would be
  // missed.
  int32_t round = (1 << level) - 1;
  CiRect r(rect.minY >> level, rect.minX >> level, (rect.maxY + round) >> level, (rect.maxX + round) >> level);
  r.minY = Clamp(r.minY, 0, (int32_t)height);
  r.maxY = Clamp(r.maxY, 0, (int32_t)height);
  r.minX = Clamp(r.minX, 0, (int32_t)width);
  r.maxX = Clamp(r.maxX, 0, (int32_t)width);
  return r;
}

}  // namespace

// The slot holds the number itself, not an address. Zero means no name yet, since glGenTextures
// never hands out 0.
uint32_t CGxDeviceOpenGl::TexName(const CGxTex* texId) {
  return (uint32_t)(uintptr_t)texId->m_apiSpecificData;
}

// Acts on whatever texture is bound to the active unit; texId only supplies the flags. The caller
// must therefore have bound it already.
void CGxDeviceOpenGl::ITexSetParameters(CGxTex* texId) {
  YASSERTTEXT(texId->m_needsFlagUpdate, "texId->m_needsFlagUpdate");
  CGxTexFlags flags = texId->m_flags;
  // An out-of-range filter becomes linear, which keeps the index inside s_minFilters.
  uint32_t filter = flags.m_filter <= GxTex_Anisotropic ? (uint32_t)flags.m_filter : (uint32_t)GxTex_Linear;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)s_minFilters[filter]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter == GxTex_Nearest ? GL_NEAREST : GL_LINEAR);
  // OpenGL 1.2 is required, and with it the edge clamp.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, flags.m_wrapU ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, flags.m_wrapV ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  if (GlExtHas(GlExt_GenerateMipmap))
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, flags.m_generateMipMaps ? GL_TRUE : GL_FALSE);
  // OpenGL rejects a maximum anisotropy below 1, so an unset value of 0 is raised to 1.
  if (GlExtHas(GlExt_TextureFilterAnisotropic))
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, (float)AtLeast1(flags.m_maxAnisotropy));
  texId->m_needsFlagUpdate = 0;
}

// Binds the texture on a unit (no unit: unit 0, whose texture state is then sent again),
// making its name and setting its parameters when it has none.
void CGxDeviceOpenGl::IOglTexBind(CGxTex* texId, uint32_t unit) {
  if (unit == GX_OGL_NO_UNIT) {
    DsSet(Ds_ActiveTexture, 0);
    // The bind below replaces what unit 0 held. Without the resend, a later draw could sample the
    // texture just uploaded instead of its own.
    IRsForceSend(GxRs_Texture0);
    unit = 0;
  }
  // A caller that names a unit must have made it active beforehand; it is checked here, not
  // selected.
  YASSERTTEXT(DsGet(Ds_ActiveTexture) == unit, "DsGet(Ds_ActiveTexture) == tmuToUse");
  GLuint name = TexName(texId);
  if (name) {
    glBindTexture(GL_TEXTURE_2D, name);
    return;
  }
  glGenTextures(1, &name);
  texId->m_apiSpecificData = (void*)(uintptr_t)name;
  glBindTexture(GL_TEXTURE_2D, name);
  // A new object starts with OpenGL's defaults, so the parameters are due whatever the flag said
  // before; ITexSetParameters asserts the flag and clears it. Mipmap generation is thus switched
  // on before the first texels arrive.
  texId->m_needsFlagUpdate = 1;
  ITexSetParameters(texId);
}

void CGxDeviceOpenGl::ITexUpload(CGxTex* texId) {
  IOglTexUpload(texId, GX_OGL_NO_UNIT);
}

void CGxDeviceOpenGl::IOglTexUpload(CGxTex* texId, uint32_t unit) {
  // Without a context the flags stay raised, so the upload is still due once there is one.
  if (!YASSERTTEXT(texId, "texId") || !m_glContext)
    return;
  if (!texId->m_needsUpdate && !texId->m_needsFlagUpdate)
    return;
  IOglTexBind(texId, unit);
  if (texId->m_needsUpdate) {
    CGxTexFlags flags = texId->m_flags;
    bool mipFilter = flags.m_filter >= GxTex_LinearMipNearest && flags.m_filter <= GxTex_Anisotropic;
    uint32_t first = 0, count = 1, width = texId->m_width, height = texId->m_height;
    // For 256 x 64 with m_texLodShift 1 there are 9 levels: first is 1, the size becomes 128 x 32
    // and count is 8. Source level 1 then lands in OpenGL level 0. The shift stops at the last
    // level, so at least one is sent.
    if ((mipFilter && !flags.m_generateMipMaps) || flags.m_singleLevel) {
      uint32_t levels = Log2(width > height ? width : height) + 1;
      first  = m_texLodShift < levels - 1 ? m_texLodShift : levels - 1;
      width  = AtLeast1(width >> first);
      height = AtLeast1(height >> first);
      count  = flags.m_singleLevel ? 1 : levels - first;
    }
    GXTEXCALLBACK callback = texId->m_userFunc;
    uint32_t    pitch  = 0;
    const void* texels = nullptr;
    // Lock and Unlock bracket the Latch calls. The pitch and texels that Lock may return are
    // dropped, as both are reset before each Latch.
    if (callback)
      callback(GxTex_Lock, texId->m_width, texId->m_height, 0, 0, texId->m_userArg, &pitch, &texels);
    // A mipmapped texture is incomplete, and samples as if disabled, unless each level up to the
    // maximum exists, so the maximum is set to the last one sent. 1000 is OpenGL's default and
    // leaves room for generated levels.
    if (texId->m_needsCreation && !texId->m_flags.m_renderTarget)
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, flags.m_generateMipMaps ? 1000 : (GLint)count - 1);
    for (uint32_t i = 0; i < count; ++i) {
      pitch  = 0;
      texels = nullptr;
      if (callback)
        callback(GxTex_Latch, width, height, 0, first + i, texId->m_userArg, &pitch, &texels);
      if (!texId->m_flags.m_renderTarget)
        ITexUploadLevel(texId, first + i, i, width, height, pitch, texels);
      // OpenGL derives the smaller levels from level 0.
      if (flags.m_generateMipMaps)
        break;
      width  = AtLeast1(width / 2);
      height = AtLeast1(height / 2);
    }
    if (callback)
      callback(GxTex_Unlock, texId->m_width, texId->m_height, 0, 0, texId->m_userArg, &pitch, &texels);
    if (!texId->m_flags.m_renderTarget)
      texId->m_needsCreation = 0;
  }
  // Still raised only for a texture that already had its name; a new one got its parameters in the
  // bind.
  if (texId->m_needsFlagUpdate)
    ITexSetParameters(texId);
  CGxDevice::ITexUpload(texId);
}

// level is the source level and scales the dirty rectangle, while glLevel is where the texels go;
// they differ when top levels are skipped. width and height are already the level's own.
void CGxDeviceOpenGl::ITexUploadLevel(CGxTex* texId, uint32_t level, uint32_t glLevel, uint32_t width,
                                      uint32_t height, uint32_t pitch, const void* texels) {
  uint32_t format = texId->m_format;
  if (!YASSERTTEXT(format >= GxTex_Argb8888 && format <= GxTex_Dxt5, "0"))
    return;
  CiRect rect = LevelRect(texId->m_updateRect, level, width, height);
  const uint8_t* bytes = static_cast<const uint8_t*>(texels);
  if (GxOglIsDxt(format)) {
    // The compressed entry points are usable only while this flag is set.
    if (!GlExtHas(GlExt_TextureCompressionS3tc))
      return;
    // A block has 16 texels, so its bytes are 16 * bits / 8: 8 bytes at 4 bits per texel, 16 at 8.
    uint32_t bits = GxTexBitsPerTexel(format), blockBytes = 2 * bits;
    GLenum   internalFormat = g_oglTexFormats[format].internalFormat;
    if (texId->m_needsCreation) {
      GLsizei size = (GLsizei)(AtLeast4(width) * AtLeast4(height) * bits / 8);
      g_glExt.glCompressedTexImage2DARB(GL_TEXTURE_2D, (GLint)glLevel, internalFormat, (GLsizei)width,
                                        (GLsizei)height, 0, size, texels);
      return;
    }
    // Whole rows of blocks, the level's full width: those bytes lie together in the texels.
    int32_t y0 = rect.minY & ~3, y1 = (rect.maxY + 3) & ~3;
    // Dirty rows 5 to 9 widen to 4 to 12. In a level 2 rows high the end is cut back to 2, because
    // OpenGL accepts a partial block only at the level's edge.
    if (y1 > (int32_t)height)
      y1 = (int32_t)height;
    if (!bytes || rect.IsEmpty() || y1 <= y0)
      return;
    // For rows 4 to 12 of a 16-wide level at 4 bits, blockRow is 4 * 8 = 32, size is 16 * 8 * 4 /
    // 8 = 64 and the data starts 32 bytes in. pitch plays no part: block rows must be tightly
    // packed.
    uint32_t rows = (uint32_t)(y1 - y0), blockRow = ((width + 3) / 4) * blockBytes;
    GLsizei  size = (GLsizei)(AtLeast4(width) * AtLeast4(rows) * bits / 8);
    g_glExt.glCompressedTexSubImage2DARB(GL_TEXTURE_2D, (GLint)glLevel, 0, y0, (GLsizei)width, (GLsizei)rows,
                                         internalFormat, size, bytes + (size_t)(y0 / 4) * blockRow);
    return;
  }
  uint32_t dataFormat = texId->m_dataFormat;
  if (GxOglIsDxt(dataFormat)) {
    if (!IConvertDxtTo565(texId, width, height, &pitch, &texels))
      return;
    // The conversion redirected texels to the scratch buffer, so bytes must follow or the partial
    // upload would read the DXT source.
    bytes      = static_cast<const uint8_t*>(texels);
    dataFormat = GxTex_Rgb565;
  }
  // The texture's own format is uncompressed at this point, so the fallback row has a nonzero
  // bytesPerPixel for the division below.
  if (dataFormat < GxTex_Argb8888 || dataFormat > GxTex_Rgb565)
    dataFormat = format;
  const CGxOglTexFormat& source = g_oglTexFormats[dataFormat];
  uint32_t bpp = source.bytesPerPixel;
  if (pitch < width * bpp)
    pitch = width * bpp;
  // The row length counts texels, not bytes: a pitch of 512 at 4 bytes gives 128. It lets a narrow
  // rectangle be read out of wider rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(pitch / bpp));
  if (texId->m_needsCreation) {
    GLenum internalFormat = m_tex32Bit ? GL_RGBA8 : g_oglTexFormats[format].internalFormat;
    // Null texels are allowed here: OpenGL then reserves the level with undefined contents.
    glTexImage2D(GL_TEXTURE_2D, (GLint)glLevel, (GLint)internalFormat, (GLsizei)width, (GLsizei)height, 0,
                 source.format, source.type, texels);
  } else if (bytes && !rect.IsEmpty()) {
    glTexSubImage2D(GL_TEXTURE_2D, (GLint)glLevel, rect.minX, rect.minY, rect.Width(), rect.Height(), source.format,
                    source.type, bytes + (size_t)bpp * rect.minX + (size_t)pitch * rect.minY);
  }
  // This setting belongs to the context, not the texture, and would skew later uploads if left.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Every texture gives up its OpenGL name and uploads whole at its next use; the texture states
// are sent again, so a texture still bound is bound anew.
void CGxDeviceOpenGl::ITexReleaseAll() {
  for (uint32_t i = m_textures.Count(); i-- > 0;) {
    CGxTex* texId = m_textures[i];
    GLuint  name  = TexName(texId);
    if (!name)
      continue;
    // Without a context there is nothing to delete in, but the slot is still cleared.
    if (m_glContext)
      glDeleteTextures(1, &name);
    texId->m_apiSpecificData = nullptr;
    texId->m_needsCreation   = 1;
    texId->m_needsFlagUpdate = 1;
    TexMarkDirty(texId, CiRect(), 0);
  }
  for (uint32_t unit = 0; unit < GX_OGL_MAX_TMUS; ++unit)
    IRsForceSend((EGxRenderState)(GxRs_Texture0 + unit));
}

// A texture no longer listed (destroyed already) is not touched.
void CGxDeviceOpenGl::TexDestroy(CGxTex* texId) {
  for (uint32_t i = m_textures.Count(); i-- > 0;) {
    if (m_textures[i] != texId)
      continue;
    GLuint name = TexName(texId);
    if (name && m_glContext)
      glDeleteTextures(1, &name);
    texId->m_apiSpecificData = nullptr;
    // Keeps the device from holding a pointer to a destroyed texture.
    if (m_rtTexture == texId)
      m_rtTexture = nullptr;
    break;
  }
  CGxDevice::TexDestroy(texId);
}

// DXT texels for a texture of another format go through the pixel blitter into 565, whole
// blocks wide and high, so the blitter never writes past the scratch.
int CGxDeviceOpenGl::IConvertDxtTo565(CGxTex* texId, uint32_t width, uint32_t height, uint32_t* pitch,
                                      const void** texels) {
  uint32_t format = texId->m_dataFormat;
  if (!*texels || !BlitIsSupported(format, BlitFormat_Rgb565, BlitAlpha_Opaque))
    return 0;
  uint32_t rowSize = BlitRowSize(format, width);
  // Width 5 rounds up to 8 texels, a 16-byte stride, and height 2 to 4 rows.
  uint32_t stride  = AtLeast4((width + 3) & ~3u) * 2;
  uint32_t rows    = AtLeast4((height + 3) & ~3u);
  // The scratch is shared by all conversions, so the returned texels last only until the next one.
  m_scratchTexels.SetCount(stride * rows);
  BlitSize size = {(int32_t)width, (int32_t)height};
  Blit(size, BlitAlpha_Opaque, *texels, (int32_t)(*pitch >= rowSize ? *pitch : rowSize), format,
       m_scratchTexels.Data(), (int32_t)stride, BlitFormat_Rgb565);
  *pitch  = stride;
  *texels = m_scratchTexels.Data();
  return 1;
}

// TextureLoad: file names, mip images, .pxp textures read through the shared buffer and
// decoded on the main thread, .tga textures read at upload time, image-only loads and the texel
// sources the device pulls from.
#include "Services/Texture.h"

#include "Gxu/Gxu.h"
#include "Images/ImageFuncs.h"
#include "Images/Tga.h"
#include "Os/OSSystem.h"
#include "PXPFile/Pxp.h"
#include "Services/AsyncFileRead.h"
#include "Services/TextureInt.h"
#include "YFile.h"
#include "YFile2.h"
#include "YMem.h"
#include "YStr.h"
#include "gx/GxApi.h"

#include <cstdio>
#include <cstring>

// Turns image files into device textures or CPU mip chains. A .pxp texture starts with an
// asynchronous read of the whole file; its completion decodes into g_textureMipBits and uploads
// before the next decode overwrites that buffer. A .tga texture gets its device texture at once
// and its pixels when the device locks it. The texel sources follow one pattern: lock loads, latch
// hands out a level, the last command lets go. TextureInitialize has to come first, since it
// allocates the decode buffer and registers the poll that starts postponed reads.
void* g_textureMipBits = nullptr;

namespace {

// ---- the shared read buffer ------------------------------------------------------------------
uint8_t  s_asyncBuffer[TEXTURE_ASYNC_BUFFER_BYTES];
// Bytes handed out from the front of s_asyncBuffer. A finished read does not lower it; it returns
// to 0 only when no read holds a part, so no part is given out twice.
uint32_t s_used         = 0;
// Reads holding a part of s_asyncBuffer: raised in QueueShared, lowered in FinishRead or
// TextureCancelRead. A texture's asyncShared says whether it is counted, so it is taken off once.
int32_t  s_asyncPending = 0;

// Textures that have a read request but no buffer yet, in order of arrival.
TYList<CTexture, &CTexture::deferLink>& Deferred() {
  static TYList<CTexture, &CTexture::deferLink> s_list;
  return s_list;
}

// The pixels of the .tga texture being uploaded, between its commands 0 and 2.
void* s_tgaChain = nullptr;

// Indexed by TEXTURE_FILE_TGA and TEXTURE_FILE_PXP, so the order must follow those values.
const char* const s_extensions[2] = {".tga", ".pxp"};

CGxTexFlags DefaultFlags() { return CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1); }

// The side of a mip level, at least 1: side 8 at level 5 gives 1. Shifting a 32-bit value by 32 or
// more is undefined in C++, hence the test of level.
uint32_t Side(uint32_t side, uint32_t level) {
  uint32_t s = level < 32 ? side >> level : 0;
  return s ? s : 1;
}

bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// Relies on the DXT formats being neighbours in EGxTexFormat.
bool IsDxtFormat(uint32_t format) { return format >= GxTex_Dxt1 && format <= GxTex_Dxt5; }

// ImageFuncs' numbering of a device format's texels.
uint32_t PixelFormatOf(EGxTexFormat format) {
  switch (format) {
    case GxTex_Argb4444: return PIXEL_ARGB4444;
    case GxTex_Argb1555: return PIXEL_ARGB1555;
    case GxTex_Rgb565:   return PIXEL_RGB565;
    case GxTex_Dxt1:     return PIXEL_DXT1;
    case GxTex_Dxt3:     return PIXEL_DXT3;
    case GxTex_Dxt5:     return PIXEL_DXT5;
    default:             return PIXEL_ARGB8888;
  }
}

// ---- starting reads --------------------------------------------------------------------------
void QueueShared(CTexture* texture) {
  // The caller has made sure that object->size bytes are left behind s_used.
  CAsyncObject* object = texture->asyncObject;
  object->buffer   = s_asyncBuffer + s_used;
  object->priority = 1;
  // The bookkeeping is complete before the read starts, so its completion finds a count to lower
  // and a flag to clear.
  s_used += object->size;
  ++s_asyncPending;
  texture->asyncShared = 1;
  AsyncFileReadObject(object);
}

// A file larger than the whole shared buffer gets a buffer of its own and starts at once.
void PlaceRead(CTexture* texture) {
  CAsyncObject* object = texture->asyncObject;
  if (object->size > TEXTURE_ASYNC_BUFFER_BYTES) {
    texture->readBuffer = YMemAlloc(object->size, __FILE__, __LINE__, 0);
    object->buffer      = texture->readBuffer;
    object->priority    = 1;
    AsyncFileReadObject(object);
  } else if (TEXTURE_ASYNC_BUFFER_BYTES - s_used < object->size) {
    // s_used never exceeds the buffer size, so the subtraction in the test cannot wrap. With
    // 900,000 bytes handed out, 148,576 are left: a 200,000-byte file waits here until
    // TextureAsyncPoll starts it.
    object->priority = 0;
    Deferred().Link(texture, STPL_LINK_BEFORE, nullptr);
  } else {
    QueueShared(texture);
  }
}

// Ends a read whose bytes are no longer needed. The completion callbacks call it last, because it
// frees a private buffer and may open the shared one for reuse.
void FinishRead(CTexture* texture) {
  CAsyncObject* object = texture->asyncObject;
  if (object->file)
    YFileCloseFile(object->file);
  AsyncFileReadDestroyObject(object);
  texture->asyncObject = nullptr;
  if (texture->asyncShared) {
    --s_asyncPending;
    YASSERTTEXT(s_asyncPending >= 0, "s_asyncPending >= 0");
    texture->asyncShared = 0;
  }
  if (texture->readBuffer)
    YMemFree(texture->readBuffer, __FILE__, __LINE__, 0);
  texture->readBuffer = nullptr;
}

// The bytes a finished read delivered: all of them, or what a failed read got.
uint32_t BytesRead(const CAsyncObject* object) {
  // The smaller count keeps the decoder from taking bytes that earlier reads left in the shared
  // buffer for part of this file.
  return object->status == ASYNCREAD_OK ? object->size : object->bytesRead;
}

// A texture with a read of the whole file. An empty or oversized file is never read: its
// completion runs at once and finds no valid bytes.
CTexture* BeginPxpRead(const char* fileName, CGxTexFlags gxFlags, ASYNCPOSTLOADCALLBACK done) {
  // Null means only that the file could not be opened. Later failures show in the texture itself,
  // so the caller still gets one.
  FILE2REC* file = nullptr;
  if (!YFileOpenFile(fileName, &file))
    return nullptr;
  uint32_t  size    = YFileGetFileSize(file, nullptr);
  CTexture* texture = new CTexture;
  YStrCopy(texture->name, fileName, sizeof texture->name);
  texture->gxFlags     = gxFlags;
  texture->asyncObject = AsyncFileReadCreateObject();
  YASSERTTEXT(texture->asyncObject, "texture->asyncObject");
  CAsyncObject* object         = texture->asyncObject;
  object->userArg              = texture;
  object->userPostloadCallback = done;
  object->file                 = file;
  object->offset               = 0;
  object->size                 = size;
  if (size == 0 || size == 0xFFFFFFFF || size > PXP_MAX_FILE_BYTES) {
    // Any status but ASYNCREAD_OK makes BytesRead return bytesRead, here 0, and the callbacks give
    // up before they look at the buffer.
    object->status    = ASYNCREAD_READFAILED;
    object->bytesRead = 0;
    // The callback closes the file and destroys the request through FinishRead, so object must not
    // be used after this call.
    done(texture);
  } else {
    PlaceRead(texture);
  }
  return texture;
}

// ---- decoding .pxp device textures -----------------------------------------------------------
bool DecodeFailed(CTexture* texture) {
  texture->status.Append(3, "Texture failure: \"%s\" decompression failed.\n", texture->name);
  // It may point at the shared decode buffer, which the next decode overwrites.
  texture->mipBits = nullptr;
  return false;
}

}  // namespace

bool TextureDecodePxp(CTexture* texture, const void* bytes, uint32_t size) {
  // Runs from parsing to upload in one go. On false no device texture has been made, and
  // TexturePxpReadDone puts the default one in its place.
  CPXPFile pxp;
  if (!bytes || !size || !pxp.Source(bytes, size)) {
    texture->status.Append(3, "Texture failure: \"%s\" invalid file version\n", texture->name);
    return false;
  }
  texture->alphaBits = (uint16_t)pxp.AlphaBits();
  if (!pxp.AlphaBits())
    texture->flags |= TEXTURE_OPAQUE;
  // After the clamp, w and h are the size of the first level kept, and skip is the number of
  // larger levels to leave out. With a device maximum of 256, a 1024 x 512 file gives 256 x 128
  // and skip 2.
  uint32_t w = pxp.Width(), h = pxp.Height();
  uint32_t skip = TextureClampToMaxSize(&w, &h);
  const CGxCaps&    caps = GxCaps();
  TEXTUREPXPFORMATS formats;
  // The chain size is checked before decoding because the levels go into a buffer of fixed size.
  if (!TexturePxpFormats(pxp.PixelFormat(), pxp.AlphaBits(), caps.m_texFmtDxt != 0, &formats) ||
      !TextureIsDeviceSize(w, h) || MipChainSize(formats.decode, w, h) > TextureMipBitsBytes())
    return DecodeFailed(texture);
  texture->bitsPerPixel = formats.bitsPerPixel;
  // Set before the upload, so that the lock command in UpdatePxpTextureAsync finds the levels
  // ready and does not read the file again.
  texture->mipBits      = g_textureMipBits;
  void* chain           = g_textureMipBits;
  if (!pxp.Lock2Mips(formats.decode, &chain, skip))
    return DecodeFailed(texture);
  texture->width      = w;
  texture->height     = h;
  texture->gxFormat   = formats.device;
  texture->dataFormat = formats.data;
  if (!IsDxtFormat(formats.data) && caps.m_generateMipMaps && pxp.HasMips())
    texture->gxFlags.m_generateMipMaps = 1;
  texture->gxTex = TextureGxTexCreate(w, h, formats.device, texture->gxFlags, texture, UpdatePxpTextureAsync,
                                      formats.data);
  YASSERTTEXT(texture->gxTex, "texture->gxTex");
  // The upload has to happen now, while the shared buffer still holds this texture's levels.
  if (texture->gxTex)
    GxTexUpdate(texture->gxTex, 0, 0, (int32_t)w, (int32_t)h, 1);
  // From here on a lock finds no levels and loads the file again through ReloadPxp.
  texture->mipBits = nullptr;
  return true;
}

namespace {

// Completion of a device texture's read. The decode has already put its message into the texture's
// status when it fails, and the read is ended in either case.
void TexturePxpReadDone(void* userArg) {
  CTexture* texture = static_cast<CTexture*>(userArg);
  if (!TextureDecodePxp(texture, texture->asyncObject->buffer, BytesRead(texture->asyncObject)))
    TextureMakeDefault(texture);
  FinishRead(texture);
}

// Image-only textures: a 32-bit chain owned by the texture; failures leave no image, silently.
void TextureImageReadDone(void* userArg) {
  CTexture*     texture = static_cast<CTexture*>(userArg);
  CAsyncObject* object  = texture->asyncObject;
  CPXPFile      pxp;
  uint32_t      size    = BytesRead(object);
  if (object->buffer && size && pxp.Source(object->buffer, size)) {
    uint32_t w = pxp.Width(), h = pxp.Height();
    uint32_t skip  = TextureClampToMaxSize(&w, &h);
    // Null makes LockMips allocate a chain, which the texture can keep after the read buffer is
    // gone.
    void*    chain = nullptr;
    if (pxp.LockMips(PIXEL_ARGB8888, &chain, skip)) {
      texture->alphaBits = (uint16_t)pxp.AlphaBits();
      if (!pxp.AlphaBits())
        texture->flags |= TEXTURE_OPAQUE;
      texture->mipBits      = chain;
      texture->width        = w;
      texture->height       = h;
      texture->gxFormat     = GxTex_Argb8888;
      texture->dataFormat   = GxTex_Argb8888;
      texture->bitsPerPixel = 32;
      if (pxp.HasMips())
        texture->gxFlags.m_generateMipMaps = 1;
    } else if (chain) {
      // LockMips can fail after it has allocated.
      YMemFree(chain, __FILE__, __LINE__, 0);
    }
  }
  FinishRead(texture);
}

// The texture's file read again for the device: the same size and texel format as the first
// decode, into the decode buffer.
bool ReloadPxp(CTexture* texture) {
  void*        chain = g_textureMipBits;
  uint32_t     w = 0, h = 0;
  EGxTexFormat format = GxTex_Unknown;
  if (!TextureLoadPxpFile(texture->name, &chain, &w, &h, &format, nullptr, nullptr))
    return false;
  // The device texture was made for one size and texel format. A file changed since then would
  // supply levels that do not match it, so it counts as a failure.
  return w == texture->width && h == texture->height && format == (EGxTexFormat)texture->dataFormat;
}

// ---- .tga files ------------------------------------------------------------------------------
// Levels n = 1, 2, ... from "<name>_mip<n>.tga" while each exists and has its level's size; the
// last level loaded.
uint32_t TextureLoadTgaMipFiles(const char* fileName, void* chain, uint32_t width, uint32_t height) {
  char base[TEXTURE_NAME_CHARS];
  YStrCopy(base, fileName, sizeof base);
  if (char* dot = strrchr(base, '.'))
    *dot = 0;
  // last stays 0, the base image, when there is no first mip file. For "wall.tga" at 64 x 32,
  // "wall_mip1.tga" must be 32 x 16. The first gap ends the search, so "wall_mip3.tga" is ignored
  // without "wall_mip2.tga".
  uint32_t count = TextureCalcMipCount(width, height), last = 0;
  for (uint32_t n = 1; n < count; ++n) {
    // The 16 extra characters take "_mip", the number and ".tga" behind a base of full length.
    char name[TEXTURE_NAME_CHARS + 16];
    snprintf(name, sizeof name, "%s_mip%d.tga", base, (int)n);
    uint32_t w = Side(width, n), h = Side(height, n);
    CTgaFile mip;
    if (!YFileExists(name) || !mip.Open(name) || mip.Width() != w || mip.Height() != h)
      break;
    // Brings the level to the layout of level 0, 32-bit with the top row first, so it can be
    // copied as a block.
    if (!mip.ReadImage(TGA_READ_EXPANDMAP) || (!mip.AlphaBits() && !mip.AddAlpha(nullptr)) || !mip.SetTopDown(true) ||
        !mip.GetImage32())
      break;
    memcpy(MipLevelPtr(chain, n), mip.GetImage32(), (size_t)w * h * 4);
    last = n;
  }
  return last;
}

// Nearest-neighbour sampling for sizes the box filter cannot divide exactly.
void SampleNearest(uint8_t* dst, uint32_t dw, uint32_t dh, const uint8_t* src, uint32_t sw, uint32_t sh) {
  // Integer division picks the source texel: going from 5 texels to 2, x = 0 and 1 take texels 0
  // and 2.
  for (uint32_t y = 0; y < dh; ++y)
    for (uint32_t x = 0; x < dw; ++x)
      memcpy(dst + ((size_t)y * dw + x) * 4, src + ((size_t)(y * sh / dh) * sw + x * sw / dw) * 4, 4);
}

// Every level after the last loaded one, filtered straight from that level.
void TextureBuildMips(void* chain, uint32_t width, uint32_t height, uint32_t last) {
  uint32_t count = TextureCalcMipCount(width, height);
  uint32_t lw = Side(width, last), lh = Side(height, last);
  // Each level comes from the same source level, so rounding does not build up from one to the
  // next.
  for (uint32_t i = last + 1; i < count; ++i) {
    uint32_t w = Side(width, i), h = Side(height, i);
    // The box filter needs whole blocks of source texels. For 5 x 4 going to 2 x 2, 5 % 2 is 1 and
    // SampleNearest takes over; at 1 x 1 the sides divide exactly again.
    if (lw % w == 0 && lh % h == 0)
      BoxDownsample(MipLevelPtr(chain, i), w, h, MipLevelPtr(chain, last), lw, lh);
    else
      SampleNearest(MipLevelPtr(chain, i), w, h, MipLevelPtr(chain, last), lw, lh);
  }
}

void ReplacedWithDefault(const char* name) {
  StatusGetGlobal()->Append(2, "Texture %s not loaded -- replaced with default.\n", name);
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------
size_t TextureMipBitsBytes() { return MipChainSize(PIXEL_ARGB8888, TEXTURE_MAX_SIZE, TEXTURE_MAX_SIZE); }

void TextureAsyncPoll();

void TextureInitialize() {
  // A second call keeps the buffer it finds.
  if (!g_textureMipBits)
    g_textureMipBits = YMemAlloc(TextureMipBitsBytes(), __FILE__, __LINE__, 0);
  YASSERTTEXT(g_textureMipBits, "g_textureMipBits");
  AsyncFileReadRegisterPollCallback(TextureAsyncPoll);
}

// Must not run during an upload, since it frees the chains that the texel sources hand out. A
// later lock of a .pxp texture finds no decode buffer and uses the white substitute.
void TextureLoadShutdown() {
  // Pending reads still own their parts of the buffer, so the mark may not move back under them.
  if (!s_asyncPending)
    s_used = 0;
  if (s_tgaChain)
    TextureFreeMippedImage(s_tgaChain);
  s_tgaChain = nullptr;
  if (g_textureMipBits)
    YMemFree(g_textureMipBits, __FILE__, __LINE__, 0);
  g_textureMipBits = nullptr;
}

TEXTUREASYNCSTATE TextureAsyncState() {
  uint32_t deferred = 0;
  for (CTexture* t = Deferred().Head(); t; t = Deferred().Next(t))
    ++deferred;
  return {s_asyncPending, s_used, deferred};
}

// Starts the deferred reads that fit once no read holds any of the buffer; a read too large for
// the room left stays while smaller ones behind it start.
void TextureAsyncPoll() {
  if (s_asyncPending)
    return;
  s_used        = 0;
  // With 600,000, 500,000 and 300,000 bytes waiting in that order, the first and third start and
  // leave 148,576 bytes; the second waits until both have ended.
  uint32_t room = TEXTURE_ASYNC_BUFFER_BYTES;
  for (CTexture* texture = Deferred().Head(); texture;) {
    // Taken first, because Unlink removes the texture from the list being walked.
    CTexture* next = Deferred().Next(texture);
    uint32_t  size = texture->asyncObject->size;
    if (size <= room) {
      Deferred().Unlink(texture);
      QueueShared(texture);
      room -= size;
    }
    texture = next;
  }
}

// Does the clean-up of FinishRead for a read that may not have finished. asyncObject must not be
// null. The part of the shared buffer becomes usable again only when the count reaches 0 and the
// poll resets s_used.
void TextureCancelRead(CTexture* texture) {
  Deferred().Unlink(texture);
  if (texture->asyncShared) {
    --s_asyncPending;
    YASSERTTEXT(s_asyncPending >= 0, "s_asyncPending >= 0");
    texture->asyncShared = 0;
  }
  FILE2REC* file = texture->asyncObject->file;
  // The request goes before the file and the private buffer, because it refers to both.
  AsyncFileReadDestroyObject(texture->asyncObject);
  texture->asyncObject = nullptr;
  if (file)
    YFileCloseFile(file);
  if (texture->readBuffer)
    YMemFree(texture->readBuffer, __FILE__, __LINE__, 0);
  texture->readBuffer = nullptr;
}

void TextureMakeDefault(CTexture* texture) {
  // The colour travels in the user argument's own bits, so there is no memory behind it to keep
  // alive or to free.
  GxTexCreate(TEXTURE_SOLID_SIZE, TEXTURE_SOLID_SIZE, GxTex_Argb8888, DefaultFlags(),
              reinterpret_cast<void*>((uintptr_t)TEXTURE_DEFAULT_COLOR), GxuSolidColorTextureCallback, &texture->gxTex);
  texture->flags |= TEXTURE_OPAQUE;
}

void TextureErrorText(uint32_t code, char* buffer, size_t size) {
  if (const char* text = code == TEXTURE_ERR_SIZE ? "the image's size cannot be used for a texture" : TgaErrorText(code)) {
    YStrCopy(buffer, text, size);
    return;
  }
  // An unknown code or an empty text falls back to the number: code 5 gives "error 0x00000005".
  if (!YErrGetErrorText(code, buffer, size) || !buffer[0])
    snprintf(buffer, size, "error 0x%08X", (unsigned)code);
}

// ---- file names ------------------------------------------------------------------------------
uint32_t TextureSplitFileName(const char* name, char* buffer, char** cursor) {
  YStrCopy(buffer, name, TEXTURE_NAME_CHARS);
  size_t   length = YStrLen(buffer);
  uint32_t type   = TEXTURE_FILE_PXP;
  // Any 3-letter extension is cut, not just the two known ones: "Wall.TGA" gives "Wall" and the
  // .tga type, "wall.bmp" gives "wall" and the .pxp type. A longer one such as ".jpeg" stays in
  // the name. Lower-casing touches only the letters that are cut.
  if (length > 3 && buffer[length - 4] == '.') {
    YStrLower(buffer + length - 3);
    if (!strcmp(buffer + length - 3, "tga"))
      type = TEXTURE_FILE_TGA;
    length -= 4;
    buffer[length] = 0;
  }
  // Points at the terminator, where the dot was, so a caller can write an extension with its dot
  // straight there.
  if (cursor)
    *cursor = buffer + length;
  return type;
}

uint32_t TextureFileExtType(const char* name) {
  const char* dot = strrchr(name, '.');
  // Without the length test, the comparison of four characters would accept ".tgax" as ".tga".
  if (!dot || YStrLen(dot) != 4)
    return TEXTURE_EXT_NONE;
  if (!YStrCmpI(dot, ".TGA", 4))
    return TEXTURE_EXT_TGA;
  if (!YStrCmpI(dot, ".PXP", 4))
    return TEXTURE_EXT_PXP;
  return TEXTURE_EXT_NONE;
}

uint32_t TextureSwapFileExt(const char* name, uint32_t type, char* path, size_t pathSize) {
  // path may be name itself, and the swap is then done in place. "wall.tga" with TEXTURE_EXT_TGA
  // becomes "wall.PXP"; passing the returned type back in gives "wall.TGA".
  if (path != name)
    YStrCopy(path, name, pathSize);
  if (type == TEXTURE_EXT_NONE)
    return TEXTURE_EXT_NONE;
  if (char* dot = strrchr(path, '.'))
    *dot = 0;
  if (type == TEXTURE_EXT_TGA) {
    YStrAppend(path, ".PXP", pathSize);
    return TEXTURE_EXT_PXP;
  }
  if (type == TEXTURE_EXT_PXP) {
    YStrAppend(path, ".TGA", pathSize);
    return TEXTURE_EXT_TGA;
  }
  return type;
}

// ---- mip images ------------------------------------------------------------------------------
uint32_t TextureCalcMipCount(uint32_t width, uint32_t height) { return CalcMipCount(width, height); }

void* TextureAllocMippedImage(EGxTexFormat format, uint32_t width, uint32_t height) {
  uint32_t count = TextureCalcMipCount(width, height);
  size_t   bits  = GxTexBitsPerTexel(format);
  // One block holds the pointer table, the slack for alignment and the levels. A 4 x 2 image of 32
  // bits with three levels needs three pointers and 32 + 8 + 4 = 44 bytes of pixels.
  size_t   bytes = count * sizeof(void*);
  for (uint32_t i = 0; i < count; ++i)
    bytes += Side(width, i) * bits * Side(height, i) / 8;
  void*    chain = YMemAlloc(bytes + MIP_CHAIN_ALIGN - 1, __FILE__, __LINE__, 0);
  uint8_t* data  = static_cast<uint8_t*>(chain) + count * sizeof(void*);
  // The negated address, masked, is the distance to the next boundary: for an alignment of 32, an
  // address ending in 0x0C moves on by 0x14. This needs a power of two, and the MIP_CHAIN_ALIGN -
  // 1 extra bytes allocated above cover the longest move.
  data += -(uintptr_t)data & (MIP_CHAIN_ALIGN - 1);   // pixels on a cache line, as AllocMipChain
  for (uint32_t i = 0; i < count; ++i) {
    MipLevelPtr(chain, i) = data;
    data += Side(width, i) * bits * Side(height, i) / 8;
  }
  return chain;
}

// Table and pixels are one block, so a single free does. Null is accepted, and UpdateTgaTexture
// relies on that.
void TextureFreeMippedImage(void* chain) {
  if (chain)
    YMemFree(chain, __FILE__, __LINE__, 0);
}

void TextureFreeImage(void* chain) { TextureFreeMippedImage(chain); }

void* TextureDefaultMips(EGxTexFormat format, uint32_t width, uint32_t height) {
  uint32_t pixelFormat = PixelFormatOf(format);
  void*    chain       = AllocMipChain(pixelFormat, width, height, __FILE__, __LINE__);
  // The fill runs from level 0 across the whole chain at once, which relies on the levels lying
  // one behind the other.
  uint8_t* data        = MipLevelPtr(chain, 0);
  size_t   bytes       = MipChainDataSize(CalcMipCount(width, height), width, height, pixelFormat);
  if (!IsDxtFormat(format)) {
    // All bits set is white in each uncompressed format here, and opaque where the format has
    // alpha.
    memset(data, 0xFF, bytes);
    return chain;
  }
  // Colour 0 white, colour 1 black, every index 0; DXT3 alpha all 0xF, DXT5 alpha 0 = 255.
  static const uint8_t s_colour[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  static const uint8_t s_alpha3[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  static const uint8_t s_alpha5[8] = {0xFF, 0, 0, 0, 0, 0, 0, 0};
  // A DXT1 block is 8 bytes of colour; DXT3 and DXT5 put 8 bytes of alpha in front of it. Colour 0
  // being the larger value keeps a DXT1 block in the mode without transparent texels.
  size_t block = format == GxTex_Dxt1 ? 8 : 16;
  for (size_t at = 0; at + block <= bytes; at += block) {
    if (format != GxTex_Dxt1)
      memcpy(data + at, format == GxTex_Dxt3 ? s_alpha3 : s_alpha5, 8);
    memcpy(data + at + block - 8, s_colour, 8);
  }
  return chain;
}

// ---- format choice and size ------------------------------------------------------------------
bool TexturePxpFormats(uint32_t pixelFormat, uint32_t alphaBits, bool dxt, TEXTUREPXPFORMATS* out) {
  *out = {PIXEL_ARGB8888, GxTex_Argb8888, GxTex_Argb8888, 32};
  // out already holds the 32-bit choice. The uncompressed cases change at most the device format:
  // their levels are still decoded and handed over as 32-bit texels.
  switch (pixelFormat) {
    case PIXEL_DXT1:
      // Without DXT support the blocks are unpacked to 16 bits: 565 without alpha, otherwise 1555,
      // whose single bit is enough for the on-or-off alpha of DXT1.
      if (dxt)
        *out = {PIXEL_DXT1, GxTex_Dxt1, GxTex_Dxt1, 4};
      else if (!alphaBits)
        *out = {PIXEL_RGB565, GxTex_Rgb565, GxTex_Rgb565, 16};
      else
        *out = {PIXEL_ARGB1555, GxTex_Argb1555, GxTex_Argb1555, 16};
      return true;
    case PIXEL_DXT3:
      *out = dxt ? TEXTUREPXPFORMATS{PIXEL_DXT3, GxTex_Dxt3, GxTex_Dxt3, 8}
                 : TEXTUREPXPFORMATS{PIXEL_ARGB4444, GxTex_Argb4444, GxTex_Argb4444, 16};
      return true;
    case PIXEL_DXT5:
      *out = dxt ? TEXTUREPXPFORMATS{PIXEL_DXT5, GxTex_Dxt5, GxTex_Dxt5, 8}
                 : TEXTUREPXPFORMATS{PIXEL_ARGB4444, GxTex_Argb4444, GxTex_Argb4444, 16};
      return true;
    case PIXEL_ARGB8888: return true;
    case PIXEL_ARGB1555: out->device = GxTex_Argb1555; return true;
    case PIXEL_ARGB4444: out->device = GxTex_Argb4444; return true;
    case PIXEL_RGB565:   out->device = GxTex_Rgb565; return true;
    case PIXEL_FORMAT8:
      // Picks the device format by alpha depth; a depth other than 0, 1 or 4, such as 8, takes the
      // full 32 bits.
      out->device = alphaBits == 0 ? GxTex_Rgb565
                  : alphaBits == 1 ? GxTex_Argb1555
                  : alphaBits == 4 ? GxTex_Argb4444
                                   : GxTex_Argb8888;
      return true;
    default:
      return false;
  }
}

// Devices say at most 512; a larger claim is held to that, which the decode buffer holds.
uint32_t TextureClampToMaxSize(uint32_t* width, uint32_t* height) {
  uint32_t maxSize = GxCaps().m_maxTextureSize;
  // With a maximum of 0 the loop below would never end, since no side goes under 1.
  YPARAMCHECK(maxSize > 0, "systemCaps.m_maxTextureSize > 0");
  maxSize = maxSize < TEXTURE_MAX_SIZE ? maxSize : TEXTURE_MAX_SIZE;
  uint32_t skipped = 0;
  // Both sides shrink together, as mip levels do, so the count of steps is also the number of file
  // levels to skip. 1024 x 1 against 256 ends at 256 x 1 after two.
  while (maxSize < *width || maxSize < *height) {
    *width  = *width > 1 ? *width / 2 : 1;
    *height = *height > 1 ? *height / 2 : 1;
    ++skipped;
  }
  return skipped;
}

bool TextureIsDeviceSize(uint32_t width, uint32_t height) {
  // The aspect test lets 512 x 64 through, since 8 * 64 is 512, and refuses 512 x 32.
  return IsPowerOfTwo(width) && IsPowerOfTwo(height) && width >= Gx_MinTexWidth && height >= Gx_MinTexHeight &&
         width <= Gx_MaxTexWidth && height <= Gx_MaxTexHeight && width <= 8 * height && height <= 8 * width;
}

// ---- .pxp textures ---------------------------------------------------------------------------
HTEXTURE TextureCreateFromPxp(const char* fileName, CGxTexFlags gxFlags) {
  // For an empty or oversized file the completion has already run in here, so the new handle
  // carries the default texture from the start.
  CTexture* texture = BeginPxpRead(fileName, gxFlags, TexturePxpReadDone);
  return texture ? static_cast<HTEXTURE>(HandleCreate(texture)) : nullptr;
}

HTEXTURE TextureCreateImageAsync(const char* fileName) {
  YPARAMCHECK(fileName, "fileName");
  char  name[TEXTURE_NAME_CHARS];
  char* extension = nullptr;
  TextureSplitFileName(fileName, name, &extension);
  // Four characters and the terminator have to fit: offset 255 puts the terminator in the last
  // place, 259, while 256 is refused.
  if ((size_t)(extension - name) + 4 >= TEXTURE_NAME_CHARS)
    return nullptr;
  YStrCopy(extension, ".pxp", 5);
  CTexture* texture = BeginPxpRead(name, DefaultFlags(), TextureImageReadDone);
  return texture ? static_cast<HTEXTURE>(HandleCreate(texture)) : nullptr;
}

// *chain works both ways: null asks for an allocation that the caller must free, anything else is
// the memory to decode into. The other outputs are written before decoding, so they can hold
// values although the call fails; *chain is then back to what it was.
bool TextureLoadPxpFile(const char* fileName, void** chain, uint32_t* width, uint32_t* height, EGxTexFormat* format,
                        int* opaque, uint32_t* alphaBits) {
  CPXPFile pxp;
  if (!pxp.Open(fileName))
    return false;
  TEXTUREPXPFORMATS formats = {PIXEL_ARGB8888, GxTex_Argb8888, GxTex_Argb8888, 32};
  // Files with palette compression skip the format choice and keep the 32-bit defaults.
  if (pxp.Compression() != PXP_COMPRESSION_PALETTE &&
      !TexturePxpFormats(pxp.PixelFormat(), pxp.AlphaBits(), GxCaps().m_texFmtDxt != 0, &formats))
    return false;
  uint32_t w = pxp.Width(), h = pxp.Height();
  uint32_t skip = TextureClampToMaxSize(&w, &h);
  if (*chain && *chain == g_textureMipBits && MipChainSize(formats.decode, w, h) > TextureMipBitsBytes())
    return false;
  if (opaque)
    *opaque = pxp.AlphaBits() == 0;
  if (format)
    *format = formats.data;
  if (width)
    *width = w;
  if (height)
    *height = h;
  if (alphaBits)
    *alphaBits = pxp.AlphaBits();
  void* given = *chain;
  if (pxp.LockMips(formats.decode, chain, skip))
    return true;
  // Frees only what LockMips allocated itself, not memory the caller passed in.
  if (!given && *chain)
    YMemFree(*chain, __FILE__, __LINE__, 0);
  *chain = given;
  return false;
}

void UpdatePxpTextureAsync(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t, uint32_t level,
                           void* userArg, uint32_t* texelStrideInBytes, const void** texels) {
  CTexture* texture = static_cast<CTexture*>(userArg);
  if (!YASSERTTEXT(texture, "texture"))
    return;
  switch (command) {
    case GxTex_Lock:
      // Already set when TextureDecodePxp is uploading: its levels are in the buffer.
      if (texture->mipBits)
        return;
      OsOutputDebugString("UpdatePxpTextureAsync(): GxTex_Lock loading: %s\n", texture->name);
      texture->mipBits = g_textureMipBits;
      if (g_textureMipBits && ReloadPxp(texture))
        return;
      // The substitute belongs to this one upload. mipBitsOwned tells it from the decode buffer,
      // which the last command must not free.
      texture->mipBits      = TextureDefaultMips((EGxTexFormat)texture->dataFormat, width, height);
      texture->mipBitsOwned = 1;
      ReplacedWithDefault(texture->name);
      return;
    case GxTex_Latch:
      if (!YASSERTTEXT(texture->mipBits, "texture->mipBits"))
        return;
      // The chain's pointer table ends here; the outputs stay untouched for a level beyond it.
      if (level >= TextureCalcMipCount(texture->width, texture->height))
        return;
      *texelStrideInBytes = width * texture->bitsPerPixel / 8;
      *texels             = MipLevelPtr(texture->mipBits, level);
      return;
    default:
      if (texture->mipBitsOwned)
        TextureFreeMippedImage(texture->mipBits);
      texture->mipBitsOwned = 0;
      texture->mipBits      = nullptr;
      return;
  }
}

// ---- .tga textures ---------------------------------------------------------------------------
HTEXTURE TextureCreateFromTga(const char* fileName, CGxTexFlags gxFlags) {
  CTgaFile tga;
  if (!tga.Open(fileName))
    return nullptr;
  uint32_t w = tga.Width(), h = tga.Height(), maxSize = GxCaps().m_maxTextureSize;
  // A .tga file that is too large is refused, not halved like a .pxp file, and the last error
  // tells the caller why.
  if (!TextureIsDeviceSize(w, h) || w > maxSize || h > maxSize) {
    YErrSetLastError(TEXTURE_ERR_SIZE);
    return nullptr;
  }
  CTexture* texture = new CTexture;
  // UpdateTgaTexture opens this name at each lock, so it has to be the complete file name.
  YStrCopy(texture->name, fileName, sizeof texture->name);
  texture->alphaBits    = (uint16_t)tga.AlphaBits();
  texture->flags        = tga.AlphaBits() ? 0 : TEXTURE_OPAQUE;
  texture->width        = w;
  texture->height       = h;
  texture->gxFormat     = GxTex_Argb8888;
  texture->dataFormat   = GxTex_Argb8888;
  texture->bitsPerPixel = 32;
  texture->gxFlags      = gxFlags;
  texture->gxTex        = TextureGxTexCreate(w, h, GxTex_Argb8888, gxFlags, texture, UpdateTgaTexture, GxTex_Argb8888);
  YASSERTTEXT(texture->gxTex, "texture->gxTex");
  return static_cast<HTEXTURE>(HandleCreate(texture));
}

void* TextureLoadTgaFile(const char* fileName, uint32_t* width, uint32_t* height, EGxTexFormat* format, int* opaque,
                         uint32_t* alphaBits) {
  CTgaFile tga;
  if (!tga.Open(fileName))
    return nullptr;
  // Taken before ReadImage adds an alpha channel, so that opaque and alphaBits describe the file
  // and not the expanded image.
  uint32_t depth = tga.AlphaBits();
  if (!tga.ReadImage(TGA_READ_ADDALPHA | TGA_READ_EXPANDMAP) || !tga.SetTopDown(true) || !tga.GetImage32())
    return nullptr;
  uint32_t w = tga.Width(), h = tga.Height();
  void*    chain = TextureAllocMippedImage(GxTex_Argb8888, w, h);
  // The pixels belong to tga and have to be copied before Close.
  memcpy(MipLevelPtr(chain, 0), tga.GetImage32(), (size_t)w * h * 4);
  tga.Close();
  // The mip files are loaded first; their result tells TextureBuildMips which level to filter
  // from.
  TextureBuildMips(chain, w, h, TextureLoadTgaMipFiles(fileName, chain, w, h));
  if (width)
    *width = w;
  if (height)
    *height = h;
  if (format)
    *format = GxTex_Argb8888;
  if (opaque)
    *opaque = depth == 0;
  if (alphaBits)
    *alphaBits = depth;
  return chain;
}

// s_tgaChain serves one upload at a time, and a lock replaces the chain it finds. The commands for
// one texture must therefore not be mixed with those for another.
void UpdateTgaTexture(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t, uint32_t level,
                      void* userArg, uint32_t* texelStrideInBytes, const void** texels) {
  CTexture* texture = static_cast<CTexture*>(userArg);
  switch (command) {
    case GxTex_Lock: {
      if (!YASSERTTEXT(texture, "texture"))
        return;
      TextureFreeMippedImage(s_tgaChain);
      uint32_t w = 0, h = 0;
      s_tgaChain = TextureLoadTgaFile(texture->name, &w, &h, nullptr, nullptr, nullptr);
      // The file may have changed since the device texture was made, and its levels would then
      // have the wrong sizes.
      if (s_tgaChain && (w != width || h != height)) {
        TextureFreeMippedImage(s_tgaChain);
        s_tgaChain = nullptr;
      }
      if (!s_tgaChain) {
        s_tgaChain = TextureDefaultMips(GxTex_Argb8888, width, height);
        ReplacedWithDefault(texture->name);
      }
      return;
    }
    case GxTex_Latch:
      if (!s_tgaChain || !texture || level >= TextureCalcMipCount(texture->width, texture->height))
        return;
      *texelStrideInBytes = width * 4;
      *texels             = MipLevelPtr(s_tgaChain, level);
      return;
    default:
      TextureFreeMippedImage(s_tgaChain);
      s_tgaChain = nullptr;
      return;
  }
}

// ---- image-only loads ------------------------------------------------------------------------
void* TextureLoadImage(const char* fileName, uint32_t* width, uint32_t* height, EGxTexFormat* gxTexFormat, int* opaque,
                       CStatus* status, uint32_t* alphaBits) {
  YPARAMCHECK(fileName, "filename");
  YPARAMCHECK(width, "width");
  YPARAMCHECK(height, "height");
  YPARAMCHECK(gxTexFormat, "gxTexFormat");
  char     name[TEXTURE_NAME_CHARS];
  char*    extension = nullptr;
  uint32_t first     = TextureSplitFileName(fileName, name, &extension);
  // The split works on a buffer of limited size, so the length of the original name is tested too:
  // a shortened name could open another file.
  if (YStrLen(fileName) < TEXTURE_NAME_CHARS && (size_t)(extension - name) + 4 < TEXTURE_NAME_CHARS) {
    for (uint32_t i = 0; i < 2; ++i) {
      // The types are 0 and 1, so 1 - first is the other one. "wall.tga" tries .tga and then .pxp;
      // "wall" tries them the other way round.
      uint32_t type = i == 0 ? first : 1 - first;
      YStrCopy(extension, s_extensions[type], 5);
      *gxTexFormat = GxTex_Argb8888;
      void* chain  = nullptr;
      if (type == TEXTURE_FILE_TGA)
        chain = TextureLoadTgaFile(name, width, height, gxTexFormat, opaque, alphaBits);
      else if (!TextureLoadPxpFile(name, &chain, width, height, gxTexFormat, opaque, alphaBits))
        chain = nullptr;
      // The caller owns the chain. Its texels need not be 32-bit: a .pxp file may have set
      // *gxTexFormat to a DXT or 16-bit format.
      if (chain)
        return chain;
    }
  }
  if (status)
    status->Append(3, "Error loading texure file \"%s\": unsupported image format\n", fileName);
  return nullptr;
}

// TextureReleaseGxTex installs this with a null user argument, so an idle texture passes the
// assertion. The outputs are not written.
void TextureEmptyTexelSource(EGxTexCommand, uint32_t, uint32_t, uint32_t, uint32_t, void* userArg, uint32_t*,
                             const void**) {
  YASSERTTEXT(!userArg, "userArg == 0");
}

// TextureInt: what the texture manager's source files share: the decode buffer, the format
// choice of .pxp files and the loaders behind the texel sources.
#pragma once

#include "Services/Texture.h"
#include "YErr.h"

#include <cstddef>
#include <cstdint>

// ---- the decode buffer -----------------------------------------------------------------------
// A whole 512 x 512 32-bit chain (ImageFuncs layout); every .pxp device texture is decoded into
// it just before its upload.
extern void* g_textureMipBits;
size_t       TextureMipBitsBytes    ();

// ---- .pxp format choice ----------------------------------------------------------------------
struct TEXTUREPXPFORMATS {
  uint32_t          decode;         // pixel format (ImageFuncs numbering) the levels decode to
  EGxTexFormat      data;           // the texels handed to the device
  EGxTexFormat      device;         // the device texture
  uint16_t          bitsPerPixel;   // of the data format
};

// False for pixel formats without a choice (6, 9 and above).
bool         TexturePxpFormats      (uint32_t pixelFormat, uint32_t alphaBits, bool dxt, TEXTUREPXPFORMATS* out);
// Halves both sides while the device's maximum is smaller than either; the levels skipped.
uint32_t     TextureClampToMaxSize  (uint32_t* width, uint32_t* height);
// Whether a device texture can have this size: powers of two from 8 to 512, aspect at most 8.
bool         TextureIsDeviceSize    (uint32_t width, uint32_t height);

// ---- loaders ---------------------------------------------------------------------------------
// Every level of an opaque white image in format (ImageFuncs layout, DXT blocks decoding to
// white), freed with TextureFreeMippedImage.
void*        TextureDefaultMips     (EGxTexFormat format, uint32_t width, uint32_t height);
// Decodes the kept levels into *chain (allocated when null; else the decode buffer). The
// formats are those of the first decode of a device texture.
bool         TextureLoadPxpFile     (const char* fileName, void** chain, uint32_t* width, uint32_t* height,
                                     EGxTexFormat* format, int* opaque, uint32_t* alphaBits);
// A whole .pxp file's bytes decoded into the texture's device texture, uploaded at once; false
// with the texture's status filled (and no device texture) when the bytes cannot be used.
bool         TextureDecodePxp       (CTexture* texture, const void* bytes, uint32_t size);
void*        TextureLoadTgaFile     (const char* fileName, uint32_t* width, uint32_t* height, EGxTexFormat* format,
                                     int* opaque, uint32_t* alphaBits);

// ---- the manager's state ---------------------------------------------------------------------
TYList<CTexture, &CTexture::link>& TextureAllList();
uint32_t     TextureNow             ();
// A destroyed texture's read: cancelled, its share of the buffer given back, the file closed.
void         TextureCancelRead      (CTexture* texture);
// The default green device texture in place of an undecodable file.
void         TextureMakeDefault     (CTexture* texture);
// Frees the decode buffer and the idle device textures' spare nodes.
void         TextureLoadShutdown    ();
void         TextureGxCacheDestroy  ();
// Text for the load-failure message: the image codes' own, else the library's.
void         TextureErrorText       (uint32_t code, char* buffer, size_t size);

// The shared read buffer's bookkeeping, for tests.
struct TEXTUREASYNCSTATE {
  int32_t           pending;        // reads holding part of the buffer
  uint32_t          used;           // bytes handed out since the last reset
  uint32_t          deferred;       // requests waiting for room
};
TEXTUREASYNCSTATE TextureAsyncState ();

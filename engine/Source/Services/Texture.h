// Texture: the texture manager. Textures are reference-counted handles (HTEXTURE, released with
// HandleClose) named after the image file they came from. A texture carries its device texture,
// optionally a CPU copy of its pixels as a mip chain, and its load state.
//
// - Files: TextureCreate looks for "name.tga" or "name.pxp" (".tga" first when the name ends in
//   it). A .pxp file is read whole by the asynchronous reader into one shared 1 MB buffer and
//   decoded on the main thread when the read completes; a .tga file's pixels are read only when
//   the device uploads. A file that cannot be loaded gives the shared opaque green texture.
// - Cache: textures from files are shared by name (without extension) and sampling flags,
//   solid textures by colour. The tables hold a reference of their own; each flush releases at
//   most 4 entries that are 30 s old and held by nobody else.
// - Device textures of released textures are kept for reuse (32 to 512 texels a side).
// Everything runs on the main thread.
#pragma once

#include "Base/Handle.h"
#include "Base/Status.h"
#include "Quillan/CImVector.h"
#include "gx/CGxTex.h"
#include "stpl.h"

#include <cstddef>
#include <cstdint>

struct CAsyncObject;
typedef uint32_t HYLOG;

// ---- constants -------------------------------------------------------------------------------
constexpr size_t   TEXTURE_NAME_CHARS         = 260;        // with the terminator
constexpr uint32_t TEXTURE_DEFAULT_COLOR      = 0xFF00FF00; // opaque green: files that fail
constexpr uint32_t TEXTURE_CACHE_AGE_MS       = 30000;
constexpr uint32_t TEXTURE_FLUSH_MAX          = 4;          // releases per flush
constexpr uint32_t TEXTURE_ASYNC_BUFFER_BYTES = 1048576;    // the shared read buffer
constexpr uint32_t TEXTURE_MAX_SIZE           = 512;        // largest side a device texture takes
constexpr uint32_t TEXTURE_SOLID_SIZE         = 8;

// CTexture::flags
constexpr uint32_t TEXTURE_OPAQUE             = 0x1;

// File types of the load paths.
constexpr uint32_t TEXTURE_FILE_TGA           = 0;
constexpr uint32_t TEXTURE_FILE_PXP           = 1;
// Types of TextureFileExtType and TextureSwapFileExt.
constexpr uint32_t TEXTURE_EXT_NONE           = 0;
constexpr uint32_t TEXTURE_EXT_TGA            = 1;
constexpr uint32_t TEXTURE_EXT_PXP            = 2;

// The last error of a texture whose size no device texture can take.
constexpr uint32_t TEXTURE_ERR_SIZE           = 0xF7200090;

// ---- CTexture --------------------------------------------------------------------------------
class CTexture : public CHandleObject {
public:
                    CTexture();
                    ~CTexture() override;
  const char*       GetName() const override { return name; }

  char              name[TEXTURE_NAME_CHARS];   // with the extension that loaded, or a fixed name
  uint32_t          flags;                      // TEXTURE_OPAQUE
  uint16_t          bitsPerPixel;               // of gxFormat's texels as handed to the device
  uint16_t          alphaBits;                  // alpha depth of the source image: 0, 1, 4, 8
  void*             mipBits;                    // CPU mip chain; the shared decode buffer while uploading
  CStatus           status;                     // messages of the deferred load
  CGxTex*           gxTex;                      // null: not made yet, or an image-only texture
  uint32_t          width;
  uint32_t          height;
  uint32_t          gxFormat;                   // EGxTexFormat of the device texture
  uint32_t          dataFormat;                 // EGxTexFormat of the texels handed to it
  CGxTexFlags       gxFlags;
  CAsyncObject*     asyncObject;                // the pending file read
  TYLink<CTexture>  link;                       // the list of live textures

  // Load state.
  uint8_t           asyncShared;                // the read holds part of the shared buffer
  uint8_t           mipBitsOwned;               // mipBits is a substitute image freed after upload
  void*             readBuffer;                 // a file too large for the shared buffer
  TYLink<CTexture>  deferLink;                  // waiting for room in the shared buffer
};

typedef CTexture* HTEXTURE;

// ---- life ------------------------------------------------------------------------------------
// Allocates the shared decode buffer and hooks the reads' start into the reader's poll.
void        TextureInitialize      ();
// Releases every table entry, the idle device textures and the decode buffer.
void        TextureShutdown        ();

// ---- creation --------------------------------------------------------------------------------
HTEXTURE    TextureCreate          (const char* fileName, CStatus* status, CGxTexFlags gxFlags, int noCache);
HTEXTURE    TextureCreateSolid     (NQuillan::CImVector color, CStatus* status);
// Takes the device texture over: it goes when the texture does.
HTEXTURE    TextureCreateFromGxTex (CGxTex* gxTex);
// CPU image only, no device texture.
HTEXTURE    TextureAllocImage      (EGxTexFormat format, uint32_t width, uint32_t height);
// A device texture whose texels the caller supplies through GxTexSetUserFunc before uploading.
HTEXTURE    TextureCreateNamed     (const char* name, uint32_t width, uint32_t height, EGxTexFormat format,
                                    CGxTexFlags gxFlags);
HTEXTURE    TextureCreateNamedEx   (const char* name, uint32_t width, uint32_t height, EGxTexFormat format,
                                    EGxTexFormat dataFormat, CGxTexFlags gxFlags);
// CPU image of a .pxp file read in the background; null when the file cannot be opened.
HTEXTURE    TextureCreateImageAsync(const char* fileName);

// ---- queries ---------------------------------------------------------------------------------
// wait: finish the pending read first and merge the texture's messages into status.
CGxTex*     TextureGetGxTex        (HTEXTURE texture, int wait, CStatus* status);
void*       TextureGetImage        (HTEXTURE texture, int wait);
// 0, the outputs untouched, while there is no image (and wait is 0, or the load failed).
int         TextureGetImageInfo    (HTEXTURE texture, uint32_t* width, uint32_t* height, EGxTexFormat* dataFormat,
                                    int* opaque, uint32_t* alphaBits, int wait);
void        TextureGetSize         (HTEXTURE texture, uint32_t* width, uint32_t* height);
const char* TextureGetName         (HTEXTURE texture);
int         TextureIsOpaque        (HTEXTURE texture);
void        AsyncTextureWait       (HTEXTURE texture);

// ---- cache -----------------------------------------------------------------------------------
void        TextureFlushCache      (uint32_t now, CStatus* status);
void        TextureFlushAll        ();

// ---- diagnostics -----------------------------------------------------------------------------
void        TextureEnumTextures    (HYLOG log);
void        TextureEnumGxCache     (HYLOG log);

// ---- file names ------------------------------------------------------------------------------
// Copies name into buffer (TEXTURE_NAME_CHARS) and cuts a 3-letter extension; the type to try
// first (TEXTURE_FILE_TGA for ".tga" in any case). cursor: where an extension goes.
uint32_t    TextureSplitFileName   (const char* name, char* buffer, char** cursor);
uint32_t    TextureFileExtType     (const char* name);
// TEXTURE_EXT_TGA becomes ".PXP" and TEXTURE_EXT_PXP ".TGA"; returns the new type.
uint32_t    TextureSwapFileExt     (const char* name, uint32_t type, char* path, size_t pathSize);

// ---- loading ---------------------------------------------------------------------------------
HTEXTURE    TextureCreateFromTga   (const char* fileName, CGxTexFlags gxFlags);
HTEXTURE    TextureCreateFromPxp   (const char* fileName, CGxTexFlags gxFlags);
// A CPU mip chain (free with TextureFreeImage) of the .tga or .pxp file, or null.
void*       TextureLoadImage       (const char* fileName, uint32_t* width, uint32_t* height,
                                    EGxTexFormat* gxTexFormat, int* opaque, CStatus* status, uint32_t* alphaBits);
void        TextureFreeImage       (void* chain);
// Mip chains of the texture manager: levels not padded, a pointer table in front, the pixels from
// a MIP_CHAIN_ALIGN boundary on.
uint32_t    TextureCalcMipCount    (uint32_t width, uint32_t height);
void*       TextureAllocMippedImage(EGxTexFormat format, uint32_t width, uint32_t height);
void        TextureFreeMippedImage (void* chain);

// ---- device textures -------------------------------------------------------------------------
// A new device texture, or an idle one of the same size, format and filter.
CGxTex*     TextureGxTexCreate     (uint32_t width, uint32_t height, EGxTexFormat format, CGxTexFlags gxFlags,
                                    void* userArg, GXTEXCALLBACK texelSource, EGxTexFormat dataFormat);
void        TextureReleaseGxTex    (CGxTex* gxTex);
void        TextureGxCacheFlush    ();

// ---- texel sources ---------------------------------------------------------------------------
void        UpdatePxpTextureAsync  (EGxTexCommand command, uint32_t width, uint32_t height, uint32_t face,
                                    uint32_t level, void* userArg, uint32_t* texelStrideInBytes, const void** texels);
void        UpdateTgaTexture       (EGxTexCommand command, uint32_t width, uint32_t height, uint32_t face,
                                    uint32_t level, void* userArg, uint32_t* texelStrideInBytes, const void** texels);
// Never asked for texels while its user argument is set (assertion).
void        TextureEmptyTexelSource(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t face,
                                    uint32_t level, void* userArg, uint32_t* texelStrideInBytes, const void** texels);

// ---- clock -----------------------------------------------------------------------------------
// The milliseconds of cache insertions; null restores OsGetTickCount. For tests.
typedef uint32_t (*TEXTURECLOCKPROC)();
void        TextureSetClock        (TEXTURECLOCKPROC clock);

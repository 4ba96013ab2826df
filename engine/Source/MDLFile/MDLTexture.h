// MDLTexture: the textures a model uses ("TEXS", "Textures" with "Bitmap" blocks): an image file
// name, a replaceable id through which the game may substitute the texture, and wrap flags.
// Material layers refer to them by index.
#pragma once

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t MDLTEXTURE_PATH_CHARS  = 260;
constexpr uint32_t MDLTEXTURE_RECORD_SIZE = 268;
constexpr uint32_t MDLTEXTURE_WRAPWIDTH   = 0x1;
constexpr uint32_t MDLTEXTURE_WRAPHEIGHT  = 0x2;

// ---- record ----------------------------------------------------------------------------------
// Laid out as the binary record: the runtime checks the section against its size.
struct MDLTEXTURESECTION {
  uint32_t              replaceableId = 0;
  char                  image[MDLTEXTURE_PATH_CHARS] = {};
  uint32_t              flags = 0;                       // MDLTEXTURE_*
};
static_assert(sizeof(MDLTEXTURESECTION) == MDLTEXTURE_RECORD_SIZE, "the binary record");

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadTextures     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
// Both writers refuse a model with bones but no texture (see MDLFileCheckTextures).
int  MDLFileWriteTextures    (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadTextTextures (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteTextTextures(const MDLDATA* mdldata, CMDLTextBuffer& out);

// A model with bones must have a texture. 0 with an error entry (and the last error set to an
// invalid parameter) when it has none.
int  MDLFileCheckTextures    (const MDLDATA* mdldata, CStatus* status);

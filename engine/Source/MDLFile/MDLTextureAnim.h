// MDLTextureAnim: texture animations ("TXAN", "TextureAnims" with "TVertexAnim" blocks), three
// tracks that move, turn and scale the texture coordinates of the layers that name them.
#pragma once

#include "MDLFile/MDLKeyframe.h"

#include <cstdint>

class CMDLTextBuffer;
class CMDLTextReader;
class CMsgBuffer;
class CStatus;
struct MDLDATA;

// ---- record ----------------------------------------------------------------------------------
struct MDLTEXANIMSECTION {
  MDLVECTORTRACK        translation;     // "KTAT"
  MDLQUATTRACK          rotation;        // "KTAR"
  MDLVECTORTRACK        scaling;         // "KTAS"
};

// ---- sections --------------------------------------------------------------------------------
int  MDLFileReadTextureAnims     (CMsgBuffer& in, uint32_t size, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteTextureAnims    (const MDLDATA* mdldata, CMsgBuffer& out);
int  MDLFileReadTextTextureAnims (CMDLTextReader& reader, MDLDATA* mdldata, CStatus* status);
int  MDLFileWriteTextTextureAnims(const MDLDATA* mdldata, CMDLTextBuffer& out);
// Bytes of one binary record, its size word included.
uint32_t MDLFileTextureAnimSize  (const MDLTEXANIMSECTION& anim);

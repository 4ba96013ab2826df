// CGxShader: precompiled shaders shared by name, their constant parameters, and the reader of
// ".pxs" files, which hold one code block per shader target.
#pragma once

#include "Quillan/C34Matrix.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/C4Vector.h"
#include "stpl.h"

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t GX_PXS_PIXEL_MAGIC    = 0x47585053;   // "SPXG"
constexpr uint32_t GX_PXS_VERTEX_MAGIC   = 0x47585653;   // "SVXG"
constexpr uint32_t GX_PXS_VERSION        = 0x10001;
constexpr uint32_t GX_PXS_PIXEL_TARGETS  = 11;
constexpr uint32_t GX_PXS_VERTEX_TARGETS = 3;
constexpr uint32_t GX_PXS_PARAM_BYTES    = 104;          // name 32, type 4, register 4, value 64
constexpr uint32_t GX_SHADER_NAME_CHARS  = 32;

// ---- types -----------------------------------------------------------------------------------
class CGxShaderParam {
public:
  enum EType { Type_Vector4 = 0, Type_Matrix34 = 1, Type_Matrix44 = 2 };

  void              SetVector4 (const NQuillan::C4Vector& value);
  void              SetMatrix34(const NQuillan::C34Matrix& value);
  void              SetMatrix44(const NQuillan::C44Matrix& value);

  char              m_name[GX_SHADER_NAME_CHARS];   // zero-padded; may fill all 32 bytes
  uint32_t          m_type;           // EType
  uint32_t          m_register;       // first constant register (1, 3 or 4 of them)
  uint32_t          m_changed;
  float             m_value[16];
  TYLink<CGxShaderParam> m_link;
};

typedef TYList<CGxShaderParam, &CGxShaderParam::m_link> CGxShaderParamList;

// What pixel and vertex shaders share. The first list is sent in file order; the second is
// also searched by name.
class CGxShader {
public:
  // Frees the parameters and the code; the entry stays.
  void              Clear();

  uint32_t          m_refCount        = 0;
  void*             m_apiSpecific     = nullptr;   // the back end's shader object
  uint32_t          m_reserved        = 0;
  uint32_t          m_constantsChanged = 0;
  CGxShaderParamList m_params[2];
  TYGrowableArray<uint8_t> m_code;    // for the device's target; empty when none
};

class CGxPixelShader : public CGxShader, public TYHashObject<CGxPixelShader, HASHKEY_STRI> {
public:
  // One numbering over both APIs: Direct3D 0 to 4, OpenGL 5 to 10.
  enum ETarget {
    Target_ps_1_1  = 0,
    Target_ps_2_0  = 4,
    Target_nvrc    = 5,
    Target_arbfp1  = 10,
    Targets_Last   = 11
  };
};

class CGxVertexShader : public CGxShader, public TYHashObject<CGxVertexShader, HASHKEY_STRI> {
public:
  enum { Targets_Last = 3 };
};

// ---- the file reader ---------------------------------------------------------------------------
enum EGxPxsResult {
  GxPxs_Ok = 0,
  GxPxs_BadHeader,        // shorter than magic, version and target table
  GxPxs_BadMagic,
  GxPxs_BadVersion,
  GxPxs_BadTargetTable,   // a target's block lies outside the file
  GxPxs_NoCode,           // no block for the target
  GxPxs_BadTargetBlock    // counts or sizes beyond the block
};

// Reads the target's parameters and code from the bytes of a whole file into the shader, which
// must be empty. On any failure the shader is left empty.
EGxPxsResult GxShaderParse(const void* data, size_t size, uint32_t magic, uint32_t numTargets, uint32_t target,
                           CGxShader* shader);
const char*  GxShaderParseError(EGxPxsResult result);

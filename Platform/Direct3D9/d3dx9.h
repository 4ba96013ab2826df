// d3dx9: the shader assembler of the Direct3D 9 layer. D3DXAssembleShader checks pixel-shader
// assembly text line by line (the version line ps.1.1/ps_1_1 to ps_2_0, then known instructions
// of that version with registers in range) and returns a token stream: the version token, each
// source line as a comment token, and the end token; or the first error as text with its line.
#pragma once

#include "Direct3D9/d3d9.h"

#include <cstddef>

// ---- results and limits ------------------------------------------------------------------------
constexpr HRESULT  D3DXERR_INVALIDDATA  = (HRESULT)0x88760B59;
constexpr uint32_t D3DX_SHADER_MAXCHARS = 1 << 20;   // longer texts are refused
constexpr DWORD    D3DSIO_COMMENT       = 0x0000FFFE;  // | (dwords << 16), then the dwords
constexpr DWORD    D3DSIO_END           = 0x0000FFFF;

// ---- types -----------------------------------------------------------------------------------
class ID3DXBuffer : public IUnknown {
public:
  virtual void*     GetBufferPointer     () = 0;
  virtual DWORD     GetBufferSize        () = 0;

protected:
  ~ID3DXBuffer() = default;
};

struct D3DXMACRO {
  const char*       Name;
  const char*       Definition;
};

class ID3DXInclude;

// ---- interface -------------------------------------------------------------------------------
// Defines and includes are not supported (they must be null); flags are ignored. On success
// *shader holds the tokens; on failure D3DXERR_INVALIDDATA and, when asked for, *errors holds
// "(line): error: text" with its terminating zero. Either out pointer may be null.
HRESULT D3DXAssembleShader(const char* srcData, UINT srcDataLen, const D3DXMACRO* defines, ID3DXInclude* include,
                           DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors);

// The pixel-shader assembler: any text gives either a token stream that starts with a pixel
// version and ends with the end token, or one terminated error text; nothing reads outside it.
#include "Direct3D9/d3dx9.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ID3DXBuffer* shader = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXAssembleShader(reinterpret_cast<const char*>(data), (UINT)size, nullptr, nullptr, 0, &shader,
                                  &errors);
  if (hr == D3D_OK) {
    if (!shader || errors)
      abort();
    const DWORD* tokens = static_cast<const DWORD*>(shader->GetBufferPointer());
    DWORD count = shader->GetBufferSize() / 4;
    if (count < 2 || (tokens[0] & 0xFFFF0000u) != 0xFFFF0000u || tokens[count - 1] != D3DSIO_END)
      abort();
    shader->Release();
    return 0;
  }
  if (shader || !errors)
    abort();
  const char* text = static_cast<const char*>(errors->GetBufferPointer());
  if (!errors->GetBufferSize() || text[errors->GetBufferSize() - 1] != 0 || strlen(text) + 1 != errors->GetBufferSize())
    abort();
  errors->Release();
  return 0;
}

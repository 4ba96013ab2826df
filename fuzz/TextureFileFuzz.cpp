// The texture manager's file loaders: the first byte picks a .pxp file decoded into a device
// texture (the path of every background read) or a .tga file read with its mip files (the path
// of a device upload), under the device capabilities the byte's next bits choose. Any bytes give
// a texture, or a failure with nothing left behind.
#include "FuzzLibrary.h"
#include "Services/Texture.h"
#include "Services/TextureInt.h"
#include "YFile2.h"
#include "YStr.h"
#include "gx/Test/CGxDeviceTest.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

CGxDeviceTest* s_device = nullptr;

// Bit 1 of the first byte offers compressed device textures, bit 2 generated mip levels.
void SetCaps(uint8_t choice) {
  CGxCaps caps;
  caps.m_maxTextureSize  = 512;
  caps.m_word2           = 1;
  caps.m_texFmtDxt       = (choice >> 1) & 1;
  caps.m_generateMipMaps = (choice >> 2) & 1;
  s_device->SetCaps(caps);
}

bool Start() {
  FuzzStartLibrary();
  FuzzDataDir();
  s_device = new CGxDeviceTest;
  GxDevTestInstall(s_device);
  TextureInitialize();
  atexit(TextureShutdown);
  return true;
}

void DecodePxp(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);   // exactly the input: reads past it are caught
  CTexture* texture = new CTexture;
  YStrCopy(texture->name, "f.pxp", sizeof texture->name);
  bool decoded = TextureDecodePxp(texture, bytes.data(), (uint32_t)bytes.size());
  if (decoded != (texture->gxTex != nullptr) || texture->mipBits)
    abort();   // a decoded file has its device texture, and the shared decode buffer is let go
  delete texture;
}

void LoadTga(const uint8_t* data, size_t size) {
  if (!FuzzWriteInput("f.tga", data, size))
    return;
  FuzzInputFiles files;
  uint32_t     width = 0, height = 0, alphaBits = 0;
  EGxTexFormat format = GxTex_Unknown;
  int          opaque = 0;
  void*        chain  = TextureLoadTgaFile("f.tga", &width, &height, &format, &opaque, &alphaBits);
  if (chain && (!width || !height || format != GxTex_Argb8888))
    abort();
  TextureFreeMippedImage(chain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = Start();
  (void)s_started;
  if (size < 1 || size > (1u << 22))
    return 0;
  SetCaps(data[0]);
  if (data[0] & 1)
    LoadTga(data + 1, size - 1);
  else
    DecodePxp(data + 1, size - 1);
  TextureShutdown();   // the idle device textures the input made
  TextureInitialize();
  return 0;
}

// Start-up and per-input clean-up of the targets that load models: textures load on the
// recording device, and what an input's models leave behind goes before the next input.
#pragma once

#include "FuzzLibrary.h"

#include "Model/Model.h"
#include "Services/GfxSingletonManager.h"
#include "Services/Texture.h"
#include "gx/Test/CGxDeviceTest.h"
#include "YFile2.h"

// The recording device, current from the first call until the process ends, and the texture
// layer on it.
inline void FuzzStartModels() {
  static CGxTestDeviceScope s_device;
  TextureInitialize();
}

// After each input: the cached models (the placeholder cubes of missing files included), the
// emitters and ribbons they left with their managers, the loose-file table and every texture
// (the solid ones the cubes share too), so that no cache entry outlives the input; the texture
// layer then starts again empty.
inline void FuzzFreeModels() {
  ModelCacheClear();
  CEmitterManager::Destroy();
  CRibbonManager::Destroy();
  YFileRescanBaseDir();
  TextureShutdown();
  TextureInitialize();
}

// CGxLight: one fixed-function light (15 words), and the light block of the device: the eight
// lights, per-light words and the master-enable word. The device keeps an application block and
// the hardware block last sent, whose per-light words are the dirty flags.
#pragma once

#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t Gx_MaxLights = 8;

// ---- types -----------------------------------------------------------------------------------
struct CGxLight {
  enum { F_Enabled = 0x1, F_Positional = 0x2 };   // positional clear: directional

  uint32_t            m_flags              = 0;
  NQuillan::C3Vector  m_position           = NQuillan::C3Vector(0.0f, 0.0f, 1.0f);   // or direction
  NQuillan::CImVector m_ambColor           = NQuillan::CImVector(0xFF000000u);
  NQuillan::CImVector m_dirColor           = NQuillan::CImVector(0xFFFFFFFFu);        // diffuse
  NQuillan::CImVector m_specColor          = NQuillan::CImVector(0u);
  float               m_ambIntensity       = 1.0f;
  float               m_dirIntensity       = 1.0f;
  float               m_specIntensity      = 0.0f;
  float               m_constantAttenuation  = 0.0f;
  float               m_linearAttenuation    = 0.7f;
  float               m_quadraticAttenuation = 0.03f;
  uint32_t            m_reserved[2]        = {0, 0};

  bool IsEnabled() const    { return (m_flags & F_Enabled) != 0; }
  bool IsPositional() const { return (m_flags & F_Positional) != 0; }
};
static_assert(sizeof(CGxLight) == 15 * 4);

struct CGxLightBlock {
  CGxLight          m_lights[Gx_MaxLights];
  uint32_t          m_lightDirty[Gx_MaxLights] = {};   // hardware block: the per-light dirty flags
  uint32_t          m_reserved[2]              = {};
  uint32_t          m_masterEnables            = 0x1FF;
};

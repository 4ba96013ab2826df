// CGxFormat: a display format as the console chooses it and the device applies it.
#pragma once

#include <cstdint>

enum EGxApi { GxApi_OpenGl = 0, GxApi_D3d9 = 1, GxApis_Last = 2 };

struct CGxFormat {
  uint32_t          m_modeIndex          = 0;
  uint8_t           m_hwTnL              = 1;
  uint8_t           m_fixLag             = 0;
  uint8_t           m_window             = 1;
  uint32_t          m_depthFormat        = 5;   // "Ds24X"
  uint32_t          m_size[2]            = {0, 0};
  uint32_t          m_colorFormat        = 1;   // "ArgbX888"
  uint32_t          m_refreshRate        = 60;
  uint8_t           m_vsync              = 1;
  uint32_t          m_reserved[2]        = {0, 0};
};

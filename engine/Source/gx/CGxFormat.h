// CGxFormat: a display format as the console chooses it and the device applies it; the colour
// and depth format numbers with their log names; monitor modes of the display queries.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
enum EGxApi { GxApi_OpenGl = 0, GxApi_D3d9 = 1, GxApis_Last = 2 };

// Colour formats 0 to 3 and depth formats 4 to 7 share one numbering.
enum EGxColorFormat {
  GxCF_Rgb565      = 0,
  GxCF_ArgbX888    = 1,
  GxCF_Argb8888    = 2,
  GxCF_Argb2101010 = 3,
  GxCF_Ds160       = 4,
  GxCF_Ds24X       = 5,
  GxCF_Ds248       = 6,
  GxCF_Ds320       = 7,
  GxColorFormats_Last = 8
};

// ---- types -----------------------------------------------------------------------------------
// Copied as a whole (the device's current format, the console's saved formats, the format list).
struct CGxFormat {
  uint32_t          m_modeIndex;        // the back end's number of the mode in its enumeration
  uint8_t           m_hwTnL;            // ask for hardware vertex processing
  uint8_t           m_fixLag;           // finish each frame before the next one starts
  uint8_t           m_window;           // windowed
  uint32_t          m_depthFormat;      // GxCF_Ds160 .. GxCF_Ds320
  uint32_t          m_size[2];          // width, height in pixels
  uint32_t          m_colorFormat;      // GxCF_Rgb565 .. GxCF_Argb2101010
  uint32_t          m_refreshRate;      // hertz, full screen
  uint8_t           m_vsync;
  uint32_t          m_reserved[2];

  constexpr CGxFormat()
      : m_modeIndex(0), m_hwTnL(0), m_fixLag(0), m_window(0), m_depthFormat(0), m_size{0, 0},
        m_colorFormat(0), m_refreshRate(0), m_vsync(0), m_reserved{0, 0} {}
  constexpr CGxFormat(uint8_t windowed, uint32_t width, uint32_t height, uint32_t colorFormat,
                      uint32_t depthFormat, uint32_t refreshRate, uint8_t vsync, uint8_t hwTnL, uint8_t fixLag)
      : m_modeIndex(0), m_hwTnL(hwTnL), m_fixLag(fixLag), m_window(windowed), m_depthFormat(depthFormat),
        m_size{width, height}, m_colorFormat(colorFormat), m_refreshRate(refreshRate), m_vsync(vsync),
        m_reserved{0, 0} {}
};

// A mode of the display, as the monitor-mode enumeration and the desktop-mode query give it.
struct CGxMonitorMode {
  uint32_t          m_width;
  uint32_t          m_height;
  uint32_t          m_bpp;
  uint32_t          m_refreshRate;
};

// ---- built-in formats --------------------------------------------------------------------------
// Full screen, 60 Hz, vertical sync on, hardware transform asked for, no lag fix.
inline constexpr CGxFormat g_gxFormat640x480(0, 640, 480, GxCF_Rgb565, GxCF_Ds160, 60, 1, 1, 0);
inline constexpr CGxFormat g_gxFormat800x600(0, 800, 600, GxCF_ArgbX888, GxCF_Ds24X, 60, 1, 1, 0);

// ---- names -------------------------------------------------------------------------------------
// "Rgb565" .. "Ds320"; "Unknown" for a number outside the table.
const char* GxColorFormatName(uint32_t format);

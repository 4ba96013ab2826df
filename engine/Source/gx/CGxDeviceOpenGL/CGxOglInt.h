// CGxOglInt: what the OpenGL device's source files share: the format-change flag, the device
// the window procedure serves, and the table of texture formats.
#pragma once

#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Set while the device itself makes or destroys windows and contexts, so that the window events
// this causes are ignored.
extern int              g_oglFormatChanging;
// The device whose window the window procedure serves.
extern CGxDeviceOpenGl* g_oglDevice;

struct CGxOglTexFormat {
  GLenum            internalFormat;
  GLenum            format;           // 0 for the compressed formats
  GLenum            type;
  uint32_t          bytesPerPixel;    // for the row length; 0 for the compressed formats
};

// By GxTex format 0 to 7 (entry 0 holds nothing).
extern const CGxOglTexFormat g_oglTexFormats[GxTexFormats_Last];

inline bool GxOglIsDxt(uint32_t format) { return format >= GxTex_Dxt1 && format <= GxTex_Dxt5; }

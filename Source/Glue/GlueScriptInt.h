// Helpers shared by the glue's script-function tables.
#pragma once

#include "FrameScript/FrameScript.h"

#include <cstddef>
#include <cstdint>

struct GLUESCRIPTFUNCTION {
  const char*   name;
  lua_CFunction function;
};

// Registers each as a script global in table order; unregistering sets each back to nil.
void    GlueScriptRegisterTable  (const GLUESCRIPTFUNCTION* functions, size_t count);
void    GlueScriptUnregisterTable(const GLUESCRIPTFUNCTION* functions, size_t count);
// A number argument truncated toward zero; NaN and infinities give 0, the rest is clamped.
int32_t GlueScriptNumber         (lua_State* L, int arg);
// A 1-based index argument as a 0-based index.
int32_t GlueScriptIndex          (lua_State* L, int arg);
// 1 for true, nil for false.
void    GlueScriptPushFlag       (lua_State* L, bool flag);

// The glue events, raised only once the glue's event table is installed (a client service used
// without the glue screens raises none).
void    GlueSignal               (uint32_t event);
void    GlueSignalText           (uint32_t event, const char* text);
void    GlueSignalTexts          (uint32_t event, const char* first, const char* second);
void    GlueSignalNumber         (uint32_t event, int32_t value);

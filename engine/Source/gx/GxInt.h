// GxInt: what the device's source files share: the activity the drawing calls charge.
#pragma once

#include "YErr.h"

#include <cstdint>

// CPU-time accounting of the Gx drawing calls.
constexpr uint32_t GX_ACTIVITY = 15;

// Brackets a timed entry point with the Gx activity.
class CGxActivity {
public:
  CGxActivity();
  ~CGxActivity();
};

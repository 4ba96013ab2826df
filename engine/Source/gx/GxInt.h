// GxInt: what the device's source files share: the checks of the flat interface and the
// device's assertions with their reported texts, and the activity the drawing calls charge.
#pragma once

#include "YErr.h"

#include <cstdint>

// CPU-time accounting of the Gx drawing calls.
constexpr uint32_t GX_ACTIVITY = 15;

// An assertion reporting `text`; the value says whether it held, so a caller that cannot go on
// safely after a report that returns (a debugger's "continue") can stop.
#define GX_ASSERT(expr, text)                                                                     \
  ((expr) ? true : ((void)YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, (text), 0, 1), false))

// A fatal parameter error of the flat interface: reports `text` and ends the process.
#define GX_FATAL_CHECK(expr, text)                                                                \
  do {                                                                                            \
    if (!(expr)) {                                                                                \
      YErrSetFatalLocation(__FILE__, __LINE__);                                                   \
      YErrFatal("%s", (text));                                                                    \
    }                                                                                             \
  } while (0)

// Brackets a timed entry point with the Gx activity.
class CGxActivity {
public:
  CGxActivity();
  ~CGxActivity();
};

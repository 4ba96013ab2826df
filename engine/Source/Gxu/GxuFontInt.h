// GxuFontInt: the checks and assertions that the font system's source files share.
#pragma once

#include "YErr.h"

// The allocation tag of the font system's blocks: the allocating source file's name.
#define GXUFONT_TAG __FILE_NAME__

// A fatal parameter error of the flat interface: reports `text` and ends the process.
#define GXUFONT_VALIDATE(expr, text)                                                                  \
  do {                                                                                            \
    if (!(expr)) {                                                                                \
      YErrSetFatalLocation(__FILE__, __LINE__);                                                   \
      YErrFatal("%s", (text));                                                                    \
    }                                                                                             \
  } while (0)

// An internal invariant: a fatal report of `text`. The value says whether it held, so that code
// after a report that returns (a debugger's "continue") can stop safely.
#define GXUFONT_ASSERT(expr, text)                                                                    \
  ((expr) ? true : ((void)YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, (text), 0, 1), false))

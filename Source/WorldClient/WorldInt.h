// Shared internals of the world module: the assertion form whose report carries the given text.
#pragma once

#include "YErr.h"

// A fatal assertion report with its own text; the caller goes on (and must stay safe) when the
// report returns.
#define WORLD_ASSERT(expr, text)                                                                  \
  ((expr) ? (void)0 : (void)YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, (text), 0, 1))

// GxuFontInt: what the font system's source files share.
#pragma once

#include "YErr.h"

// The allocation tag of the font system's blocks: the allocating source file's name.
#define GXUFONT_TAG __FILE_NAME__

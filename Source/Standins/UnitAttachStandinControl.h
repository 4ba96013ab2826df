// The attachment stand-in's state, for tests (Object/ObjectClient/Unit_C.h declares the owner's
// operations).
#pragma once

#include "Object/ObjectClient/Unit_C.h"

// What CGUnit_C::GetAttachmentModel answers for each attachment slot (borrowed, null for none).
extern HMODEL g_attachStandinModels[5];

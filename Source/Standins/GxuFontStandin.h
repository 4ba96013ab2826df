// The font system: not built yet. The declarations are the owner's; GxuFontStandin.cpp records each call.
#pragma once

#include <cstdint>

class CGxStringBatch;

void GxuFontUpdateScreenSize();
int  GxuFontRenderBatch     (CGxStringBatch* batch);
int  GxuFontDestroyBatch    (CGxStringBatch* batch);

// SimpleFrameRegistry: the names of the interface's objects. Each context keeps three separate
// name spaces, frames, textures and font strings; a name may exist once in each. Names hash
// without case (YStrHashI) but match byte for byte, so "Foo" and "foo" are two names. The
// registry maps names to objects and owns neither. Texture and font-string entries are held as
// their region base. Main thread only.
#pragma once

#include <cstdint>

class CSimpleFrame;
class CSimpleRegion;

// ---- interface -------------------------------------------------------------------------------
// false, with the warning system message, when the name is taken in that kind and context; a
// null or empty name or a null object adds nothing.
bool           SimpleFrameRegistry_AddFrame        (const char* name, CSimpleFrame* frame, uint32_t context);
bool           SimpleFrameRegistry_AddTexture      (const char* name, CSimpleRegion* texture, uint32_t context);
bool           SimpleFrameRegistry_AddFontString   (const char* name, CSimpleRegion* string, uint32_t context);
void           SimpleFrameRegistry_RemoveFrame     (const char* name, uint32_t context);
void           SimpleFrameRegistry_RemoveTexture   (const char* name, uint32_t context);
void           SimpleFrameRegistry_RemoveFontString(const char* name, uint32_t context);
CSimpleFrame*  SimpleFrameRegistry_GetFrame        (const char* name, uint32_t context);
CSimpleRegion* SimpleFrameRegistry_GetTexture      (const char* name, uint32_t context);
CSimpleRegion* SimpleFrameRegistry_GetFontString   (const char* name, uint32_t context);
// Frees every context and entry (program exit, and tests).
void           SimpleFrameRegistry_Destroy         ();

// The "$parent" rule: a name beginning with "$parent" (any case) takes the name of the first
// named frame from `owner` up its parent chain in place of the prefix, "Top" when there is none.
// The result is cut to size - 1 characters.
void           SimpleFrameRegistry_ExpandName      (const char* name, const CSimpleFrame* owner, char* buffer,
                                                    uint32_t size);

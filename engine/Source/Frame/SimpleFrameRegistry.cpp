/*
 * Maps names to object pointers in one table per context and kind, and expands names that refer to
 * a parent. The typed public functions only pick a kind and cast, while Add, Remove and Get do the
 * work on the shared map behind Contexts(). Adding creates a context on demand; lookups and
 * removals never do.
 */
#include "Frame/SimpleFrameRegistry.h"

#include "Frame/CSimpleFrame.h"
#include "Services/SysMessage.h"

#include "YStr.h"

#include <map>
#include <string>
#include <unordered_map>

namespace {

constexpr const char PARENT_PREFIX[] = "$parent";
constexpr size_t     PARENT_CHARS    = sizeof PARENT_PREFIX - 1;

// Only the hash ignores case. The table still compares with std::string equality, so names
// differing in case merely share a bucket.
struct NAMEHASH {
  size_t operator()(const std::string& name) const { return YStrHashI(name.c_str()); }
};

typedef std::unordered_map<std::string, void*, NAMEHASH> NAMETABLE;

// The values index both DUPLICATE_WARNINGS and SIMPLECONTEXT::tables, so a new kind needs a
// matching warning before KINDS.
enum KIND { KIND_FRAME, KIND_TEXTURE, KIND_FONTSTRING, KINDS };

const char* const DUPLICATE_WARNINGS[KINDS] = {
  "Warning, trying to add duplicate frame \"%s\" in context %d!",
  "Warning, trying to add duplicate texture \"%s\" in context %d!",
  "Warning, trying to add duplicate string \"%s\" in context %d!",
};

struct SIMPLECONTEXT {
  NAMETABLE tables[KINDS];
};

std::map<uint32_t, SIMPLECONTEXT>& Contexts() {
  static std::map<uint32_t, SIMPLECONTEXT> contexts;
  return contexts;
}

bool Add(KIND kind, const char* name, void* object, uint32_t context) {
  if (!name || !*name || !object)
    return false;
  NAMETABLE& table = Contexts()[context].tables[kind];
  // emplace leaves an existing entry alone, so the first object keeps the name.
  if (!table.emplace(name, object).second) {
    SysMessagePrintf(1, 0xFFFFFFFFu, DUPLICATE_WARNINGS[kind], name, (int)context);
    return false;
  }
  return true;
}

// Erases by name without comparing objects, so an object whose Add was refused must not remove the
// name: it belongs to another.
void Remove(KIND kind, const char* name, uint32_t context) {
  if (!name || !*name)
    return;
  auto found = Contexts().find(context);
  if (found != Contexts().end())
    found->second.tables[kind].erase(name);
}

void* Get(KIND kind, const char* name, uint32_t context) {
  if (!name || !*name)
    return nullptr;
  auto found = Contexts().find(context);
  if (found == Contexts().end())
    return nullptr;
  auto entry = found->second.tables[kind].find(name);
  return entry == found->second.tables[kind].end() ? nullptr : entry->second;
}

}  // namespace

bool SimpleFrameRegistry_AddFrame(const char* name, CSimpleFrame* frame, uint32_t context) {
  return Add(KIND_FRAME, name, frame, context);
}
bool SimpleFrameRegistry_AddTexture(const char* name, CSimpleRegion* texture, uint32_t context) {
  return Add(KIND_TEXTURE, name, texture, context);
}
bool SimpleFrameRegistry_AddFontString(const char* name, CSimpleRegion* string, uint32_t context) {
  return Add(KIND_FONTSTRING, name, string, context);
}
void SimpleFrameRegistry_RemoveFrame(const char* name, uint32_t context) { Remove(KIND_FRAME, name, context); }
void SimpleFrameRegistry_RemoveTexture(const char* name, uint32_t context) { Remove(KIND_TEXTURE, name, context); }
void SimpleFrameRegistry_RemoveFontString(const char* name, uint32_t context) {
  Remove(KIND_FONTSTRING, name, context);
}
CSimpleFrame* SimpleFrameRegistry_GetFrame(const char* name, uint32_t context) {
  // The table holds void*, so the cast must name the very type that the matching Add function
  // took.
  return static_cast<CSimpleFrame*>(Get(KIND_FRAME, name, context));
}
CSimpleRegion* SimpleFrameRegistry_GetTexture(const char* name, uint32_t context) {
  return static_cast<CSimpleRegion*>(Get(KIND_TEXTURE, name, context));
}
CSimpleRegion* SimpleFrameRegistry_GetFontString(const char* name, uint32_t context) {
  return static_cast<CSimpleRegion*>(Get(KIND_FONTSTRING, name, context));
}
void SimpleFrameRegistry_Destroy() { Contexts().clear(); }

void SimpleFrameRegistry_ExpandName(const char* name, const CSimpleFrame* owner, char* buffer, uint32_t size) {
  if (!size)
    return;
  // Cleared before name is read, so name must not point into buffer.
  buffer[0] = 0;
  if (!name)
    return;
  // A nonzero result means the prefix differs, and the name is copied unchanged.
  if (YStrCmpI(name, PARENT_PREFIX, PARENT_CHARS)) {
    YStrCopy(buffer, name, size);
    return;
  }
  const char* prefix = "Top";
  for (const CSimpleFrame* frame = owner; frame; frame = frame->m_parent)
    if (frame->m_name && *frame->m_name) {
      prefix = frame->m_name;
      break;
    }
  YStrCopy(buffer, prefix, size);
  // With an unnamed owner whose parent is "Bag", "$parentSlot1" becomes "Bag" and then "BagSlot1".
  YStrAppend(buffer, name + PARENT_CHARS, size);
}

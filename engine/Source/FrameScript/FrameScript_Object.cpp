/*
 * Lets scripts use engine objects without holding their addresses: a script table keeps a handle
 * in field [0], and a slot table turns the handle back into the live object or null. A field
 * missing from such a table is looked up by FrameScriptInt_ObjectIndex along the object's class
 * chain, which yields the registered closure. Handlers run with the object bound to the global
 * "this", whose nesting is kept on s_thisStack, and with event and arg1.. set as globals around
 * the call. Keys, methods, handlers and bound tables are registry references of one Lua state and
 * mean nothing in another.
 */
#include "FrameScript/FrameScript_Object.h"

#include "FrameScript/FrameScriptInt.h"
#include "lua/src/lmemPool.h"

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <cstddef>
#include <cstring>

namespace {

const char* const NOT_A_TABLE   = "Attempt to find 'this' in non-table object (used '.' instead of ':' ?)";
const char* const OBJECT_GONE   = "Attempt to use an object that no longer exists or has the wrong type";
// The order must follow FRAMESCRIPT_KEY, which indexes this array: "arg1" is at 2, and with nine
// arguments "_ERRORMESSAGE" is at 2 + 9 = 11.
const char* const KEY_NAMES[FRAMESCRIPT_KEYS] = {"this", "event", "arg1", "arg2", "arg3", "arg4", "arg5",
                                                "arg6", "arg7", "arg8", "arg9", "_ERRORMESSAGE"};
int               s_keys[FRAMESCRIPT_KEYS];   // registry references of the interned key strings

FRAMESCRIPTHANDLERERRORPROC s_handlerErrorProc;
void*                       s_handlerErrorParam;

// ---- the object table ----------------------------------------------------------------------------
// Scripts hold handles, never addresses: a handle is a slot and the generation the slot had
// when the object took it, so a handle of a destroyed object resolves to nothing.
struct OBJECTSLOT {
  FrameScript_Object* object;
  // 0 in a free slot; TakeSlot never hands out 0, so no handle it made matches a free slot.
  uint32_t            generation;
  // Index of the next free slot while this one is free; NO_SLOT ends the chain.
  uint32_t            nextFree;
};

constexpr uint32_t NO_SLOT = 0xFFFFFFFF;

OBJECTSLOT* s_slots;
uint32_t    s_slotCount;
uint32_t    s_slotAlloc;
uint32_t    s_freeSlot = NO_SLOT;
uint32_t    s_liveObjects;
uint32_t    s_generation;   // never repeats within a run, so an emptied table can start over

// Takes the most recently freed slot, or else a new one at the end. The handle has the generation
// in its upper half and index + 1 in its lower half: the first object gets generation 1 and slot
// 0, so 0x0000000100000001. The added 1 keeps 0 from being a handle.
uint64_t TakeSlot(FrameScript_Object* object) {
  uint32_t index = s_freeSlot;
  if (index != NO_SLOT) {
    s_freeSlot = s_slots[index].nextFree;
  } else {
    if (s_slotCount == s_slotAlloc) {
      // The capacity goes 256, 512, 1024 and so on. The array may move here, so no pointer to a
      // slot may be kept across object creation.
      s_slotAlloc = s_slotAlloc ? 2 * s_slotAlloc : 256;
      s_slots     = static_cast<OBJECTSLOT*>(YMEMREALLOC(s_slots, s_slotAlloc * sizeof(OBJECTSLOT)));
    }
    index = s_slotCount++;
  }
  // 0 marks a free slot, so the counter skips it when it wraps.
  if (++s_generation == 0)
    s_generation = 1;
  s_slots[index] = {object, s_generation, NO_SLOT};
  ++s_liveObjects;
  return ((uint64_t)s_generation << 32) | (index + 1);
}

// The handle is not checked, so it must be the live one that TakeSlot gave; a second release would
// count s_liveObjects down twice.
void ReleaseSlot(uint64_t handle) {
  uint32_t index = (uint32_t)handle - 1;
  s_slots[index] = {nullptr, 0, s_freeSlot};
  s_freeSlot     = index;
  if (--s_liveObjects)
    return;
  // The last object is gone and the table is given back. s_generation is left alone, so handles
  // from before do not match slots that are filled later.
  YMEMFREE(s_slots);
  s_slots     = nullptr;
  s_slotCount = s_slotAlloc = 0;
  s_freeSlot  = NO_SLOT;
}

// Raw access keeps __index from running on the table. The light userdata carries the whole handle,
// generation included, which takes a 64-bit pointer. Null when [0] holds something else or the
// object is gone.
inline FrameScript_Object* ObjectAt(lua_State* L, int table) {
  lua_rawgeti(L, table, 0);
  FrameScript_Object* object = nullptr;
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
    object = FrameScript_ResolveHandle((uint64_t)reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)));
  lua_pop(L, 1);
  return object;
}

// ---- the 'this' stack ------------------------------------------------------------------------------
TYGrowableArray<FrameScript_Object*> s_thisStack;
// Entries of s_thisStack in use; the array keeps its size when handlers return, so Count() is not
// the depth.
uint32_t                             s_thisDepth;

// ---- method hashes -------------------------------------------------------------------------------
// A probe that matches a method name with case.
struct EXACTNAME {
  const char* name;
};

// The hash ignores case but this comparison does not: "getname" lands on the same hash value as
// "GetName" and is still refused.
bool operator==(const HASHKEY_STRI& key, const EXACTNAME& probe) {
  return key.m_str && !strcmp(key.m_str, probe.name);
}

FRAMESCRIPT_METHODENTRY* FindMethod(FrameScript_MethodHash* hash, const char* name) {
  return hash->Find(YStrHashI(name), EXACTNAME{name});
}

// ---- method lookup cache -------------------------------------------------------------------------
// Scripts call the same few methods of the same classes over and over. A line remembers, for a
// class and the address of the name text a lookup was given (the text of an interned Lua string
// stays at its address while the string lives), the entry its class chain found. A line counts
// only while no method hash has changed since it was filled (the generation) and while the text
// at that address still reads the entry's name, so a hit gives exactly what the hash walk gives.
struct METHODCACHELINE {
  // The class the lookup started from, not the one that owned the method, so an inherited method
  // is also found in one step.
  const FrameScript_Class*  cls;
  const char*               name;
  FRAMESCRIPT_METHODENTRY*  entry;
  uint32_t                  generation;
};

// Must stay a power of two, because MethodCacheLine masks with this value minus 1.
constexpr uint32_t METHOD_CACHE_LINES = 256;

METHODCACHELINE s_methodCache[METHOD_CACHE_LINES];
// Starts at 1 so that the zeroed lines at start-up count as empty.
uint32_t        s_methodGeneration = 1;   // lines of another generation are empty

// The shifts drop low address bits that alignment leaves mostly equal, and the last step folds
// higher bits in before masking to 0..255. Two keys on one line simply replace each other.
METHODCACHELINE& MethodCacheLine(const FrameScript_Class* cls, const char* name) {
  uintptr_t key = ((uintptr_t)name >> 3) ^ ((uintptr_t)cls >> 4) * 0x9E3779B1u;
  return s_methodCache[(key ^ (key >> 8)) & (METHOD_CACHE_LINES - 1)];
}

// Moving the generation on empties the whole cache without touching its lines.
void ForgetCachedMethods() {
  if (++s_methodGeneration == 0) {   // wrapped: no old line may pass for a new one
    memset(s_methodCache, 0, sizeof s_methodCache);
    s_methodGeneration = 1;
  }
}

// The entry of the name in the class chain, or null.
FRAMESCRIPT_METHODENTRY* LookUpMethod(const FrameScript_Class* own, const char* name) {
  METHODCACHELINE& line = MethodCacheLine(own, name);
  // The generation is tested first, because the entry of an older line may already be freed. The
  // text is compared last: Lua may have collected the old string and put another at the same
  // address.
  if (line.generation == s_methodGeneration && line.cls == own && line.name == name &&
      !strcmp(line.entry->m_key.m_str, name))
    return line.entry;
  // Runs from the class itself towards its bases, so a method of a derived class hides one of the
  // same name further up.
  for (const FrameScript_Class* cls = own; cls; cls = cls->base) {
    if (!cls->hash)
      continue;
    if (FRAMESCRIPT_METHODENTRY* entry = FindMethod(cls->hash, name)) {
      line = {own, name, entry, s_methodGeneration};
      return entry;
    }
  }
  // Misses are not cached; an unknown name walks the whole chain on each lookup.
  return nullptr;
}

FrameScript_MethodHash s_simpleHashes[FRAMESCRIPT_SIMPLECLASSES];


// Only the pointers are kept, so the method arrays must live until
// RegisterSimpleFrameScriptMethods has read them, and longer if it is to run again after a reset.
const FrameScript_Method* s_simpleMethods[FRAMESCRIPT_SIMPLECLASSES];
uint32_t                  s_simpleMethodCounts[FRAMESCRIPT_SIMPLECLASSES];

}  // namespace

// The base pointers index this same array by id, so the entries must stand in the order of
// FRAMESCRIPT_SIMPLECLASS. A CheckButton lookup, for instance, goes through CheckButton, Button
// and Frame.
const FrameScript_Class g_frameScriptSimpleClasses[FRAMESCRIPT_SIMPLECLASSES] = {
  {"Texture",               &s_simpleHashes[FRAMESCRIPT_TEXTURE],               nullptr},
  {"FontString",            &s_simpleHashes[FRAMESCRIPT_FONTSTRING],            nullptr},
  {"Frame",                 &s_simpleHashes[FRAMESCRIPT_FRAME],                 nullptr},
  {"Button",                &s_simpleHashes[FRAMESCRIPT_BUTTON],                &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]},
  {"CheckButton",           &s_simpleHashes[FRAMESCRIPT_CHECKBUTTON],           &g_frameScriptSimpleClasses[FRAMESCRIPT_BUTTON]},
  {"EditBox",               &s_simpleHashes[FRAMESCRIPT_EDITBOX],               &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]},
  {"SimpleHTML",            &s_simpleHashes[FRAMESCRIPT_SIMPLEHTML],            &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]},
  {"MessageFrame",          &s_simpleHashes[FRAMESCRIPT_MESSAGEFRAME],          &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]},
  {"ScrollingMessageFrame", &s_simpleHashes[FRAMESCRIPT_SCROLLINGMESSAGEFRAME], &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]},
  {"Model",                 &s_simpleHashes[FRAMESCRIPT_MODEL],                 &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]},
  {"ScrollFrame",           &s_simpleHashes[FRAMESCRIPT_SCROLLFRAME],           &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]},
  {"Slider",                &s_simpleHashes[FRAMESCRIPT_SLIDER],                &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]},
  {"StatusBar",             &s_simpleHashes[FRAMESCRIPT_STATUSBAR],             &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]},
};

// ---- FrameScript_Object ----------------------------------------------------------------------
FrameScript_Object::FrameScript_Object()
    : lua_registered(0), m_tableRef(FRAMESCRIPT_NOREF), m_onEvent(0), m_handle(TakeSlot(this)), m_onEventState(0) {
  // The object's list uses the node's m_objectLink, as the event's list uses m_eventLink; this has
  // to be set before the first registration.
  m_events.SetLinkOffset(offsetof(EVENTLISTENERNODE, m_objectLink));
}

// The object must no longer be bound to a global, "this" included, so it has to outlive its own
// running handler. The handler reference is released only in the state that compiled it: in a
// newer one the same number may belong to something else.
FrameScript_Object::~FrameScript_Object() {
  YASSERT(!lua_registered);
  if (m_onEvent && m_onEventState == FrameScriptInt_StateSerial())
    FrameScript_ReleaseFunction(m_onEvent);
  m_onEvent = 0;
  FrameScriptEvents::RemoveAll(this);
  ReleaseSlot(m_handle);
}

const char* FrameScript_Object::GetName() { return nullptr; }

// Pushes the closure and returns 1, or returns 0 and pushes nothing, which leaves the caller to
// push nil.
int FrameScript_Object::GetScriptMethod(lua_State* L, const char* name) {
  FRAMESCRIPT_METHODENTRY* entry = LookUpMethod(GetScriptClass(), name);
  if (!entry)
    return 0;
  lua_rawgeti(L, LUA_REGISTRYINDEX, entry->ref);
  return 1;
}

bool FrameScript_Object::IsScriptClass(const FrameScript_Class* cls) {
  for (const FrameScript_Class* own = GetScriptClass(); own; own = own->base)
    if (own == cls)
      return true;
  return false;
}

// A bound object gives its one shared table, so fields that scripts store in it persist while it
// stays bound. An unbound object gets a new table on each call, with the handle in [0] and the
// metatable that resolves methods.
void FrameScript_Object::PushTable(lua_State* L) {
  if (lua_registered > 0) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_tableRef);
    return;
  }
  lua_createtable(L, 0, 1);
  lua_pushlightuserdata(L, reinterpret_cast<void*>((uintptr_t)m_handle));
  lua_rawseti(L, -2, 0);
  lua_getfield(L, LUA_GLOBALSINDEX, "__framescript_meta");
  lua_setmetatable(L, -2);
}

// Binds the global of the name (or of the key, without a name) to the table.
void FrameScript_Object::Bind(lua_State* L, const char* name, int key, int keyAt, bool raw) {
  // The key goes below the table, as lua_settable and lua_rawset expect. lua_setfield takes the
  // name itself, so with a name nothing is pushed here.
  if (!name && keyAt)
    lua_pushvalue(L, keyAt);
  else if (!name)
    FrameScriptInt_PushKey(L, key);
  PushTable(L);
  // The first binding stores the table in the registry. luaL_ref pops it, so it is fetched back to
  // be the global's value.
  if (!lua_registered) {
    m_tableRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_tableRef);
  }
  // Counted only after PushTable, which reads the count to choose between the stored table and a
  // new one.
  ++lua_registered;
  if (name)
    lua_setfield(L, LUA_GLOBALSINDEX, name);
  else if (raw)
    lua_rawset(L, LUA_GLOBALSINDEX);
  else
    lua_settable(L, LUA_GLOBALSINDEX);
}

// Undoes one Bind. With the last one the registry lets the table go; a script that still holds it
// can go on using it through the handle, but a later Bind makes a new table.
void FrameScript_Object::Unbind(lua_State* L, const char* name, int key, int keyAt, bool keepGlobal) {
  YASSERT(lua_registered > 0);
  if (lua_registered <= 0)
    return;
  if (!--lua_registered) {
    luaL_unref(L, LUA_REGISTRYINDEX, m_tableRef);
    m_tableRef = FRAMESCRIPT_NOREF;
  }
  if (keepGlobal)
    return;
  if (name) {
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
  } else if (keyAt) {
    lua_pushvalue(L, keyAt);
    lua_pushnil(L);
    lua_settable(L, LUA_GLOBALSINDEX);
  } else {
    FrameScriptInt_ClearGlobal(L, key);
  }
}

// With a name the table becomes a global and the binding is counted; UnregisterScriptObject with
// the same name undoes it. Without a name nothing is counted, and no unregistering is needed.
void FrameScript_Object::RegisterScriptObject(const char* name) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  if (name)
    Bind(L, name, 0);
  else
    PushTable(L);   // the table stays on the stack for the caller
}

void FrameScript_Object::UnregisterScriptObject(const char* name) {
  if (!name)
    return;
  lua_State* L = FrameScriptInt_Context();
  if (L)
    Unbind(L, name, 0);
}

void FrameScript_Object::SetOnEventHandler(const char* source) {
  // Must happen before FrameScript_SetHandler, which would otherwise release the old number in the
  // current state, where it may be in use for something else.
  if (m_onEvent && m_onEventState != FrameScriptInt_StateSerial())
    m_onEvent = 0;   // compiled in a state that is gone
  char        name[256];
  const char* own = GetName();
  // The chunk name that script errors show: an object called Foo gives "Foo:OnEvent", one without
  // a name ":OnEvent".
  YStrPrintf(name, sizeof name, "%s:OnEvent", own ? own : "");
  FrameScript_SetHandler(&m_onEvent, source, name);
  m_onEventState = FrameScriptInt_StateSerial();
}

int FrameScript_Object::RegisterScriptEvent(const char* name) { return FrameScriptEvents::Register(this, name); }

void FrameScript_Object::UnregisterScriptEvent(const char* name) { FrameScriptEvents::Unregister(this, name); }

// Sets event for this one handler and clears it afterwards. FrameScript_SignalEventArgs does not
// come through here; it shares one CFrameScriptEventRun among its listeners.
void FrameScript_Object::RunOnEvent(const char* name) {
  if (!m_onEvent)
    return;
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  FrameScriptInt_PushKey(L, FRAMESCRIPT_KEY_EVENT);
  lua_pushstring(L, name);
  lua_settable(L, LUA_GLOBALSINDEX);
  FrameScript_Execute(m_onEvent, this);
  FrameScriptInt_ClearGlobal(L, FRAMESCRIPT_KEY_EVENT);
}

void FrameScript_Object::RunOnEventArgs(const char* name, const char* format, va_list args) {
  if (!m_onEvent)
    return;
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  FrameScriptInt_PushKey(L, FRAMESCRIPT_KEY_EVENT);
  lua_pushstring(L, name);
  lua_settable(L, LUA_GLOBALSINDEX);
  FrameScript_ExecuteArgsV(m_onEvent, this, format, args);
  FrameScriptInt_ClearGlobal(L, FRAMESCRIPT_KEY_EVENT);
}

// A handle of 0 gives index 0xFFFFFFFF and fails the range check. If slot 0 was reused with
// generation 7, an old handle 0x0000000300000001 finds 7 instead of 3 and gives null.
FrameScript_Object* FrameScript_ResolveHandle(uint64_t handle) {
  uint32_t index = (uint32_t)handle - 1;
  if (index >= s_slotCount || s_slots[index].generation != (uint32_t)(handle >> 32))
    return nullptr;
  return s_slots[index].object;
}

// For native methods, whose first argument must be the object's table. A null cls accepts any
// class. luaL_error does not return, so the caller always gets a live object.
FrameScript_Object* FrameScript_GetObjectThis(lua_State* L, const FrameScript_Class* cls) {
  if (lua_type(L, 1) != LUA_TTABLE)
    luaL_error(L, "%s", NOT_A_TABLE);
  FrameScript_Object* object = ObjectAt(L, 1);
  if (!object || (cls && !object->IsScriptClass(cls)))
    luaL_error(L, "%s", OBJECT_GONE);
  return object;
}

// ---- internals -------------------------------------------------------------------------------
int FrameScriptInt_ObjectIndex(lua_State* L) {
  // Lua calls this only for a field the table does not have itself. The raw read of [0] keeps it
  // from calling itself.
  lua_rawgeti(L, 1, 0);
  // A table that carries the metatable but no handle behaves like a plain one: the raw read gives
  // the field or nil.
  if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) {
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, 1);
    return 1;
  }
  FrameScript_Object* object = FrameScript_ResolveHandle((uint64_t)reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)));
  if (!object)
    return luaL_error(L, "%s", OBJECT_GONE);
  // The handle stays on the stack under the result: only the top value is returned. A key that
  // is neither a string nor a number has no text.
  const char* key = lua_tostring(L, 2);
  // GetScriptMethod pushes nothing when it fails, so nil is pushed to give the one result that is
  // returned.
  if (!key || !object->GetScriptMethod(L, key))
    lua_pushnil(L);
  return 1;
}

bool FrameScriptInt_ObjectName(lua_State* L, int index, const char** name) {
  lua_rawgeti(L, index, 0);
  bool isObject = lua_type(L, -1) == LUA_TLIGHTUSERDATA;
  lua_pop(L, 1);
  if (!isObject)
    return false;
  // A table whose object is gone still answers true, with a null name, so the caller can tell it
  // from an ordinary table.
  FrameScript_Object* object = ObjectAt(L, index);
  *name                      = object ? object->GetName() : nullptr;
  return true;
}

void FrameScriptInt_ClearThisStack() {
  s_thisDepth = 0;
  s_thisStack.Clear();
}

bool FrameScriptInt_GlobalsRaw(lua_State* L) {
  // lua_getmetatable pushes nothing when there is no metatable, so only the other path has
  // something to pop.
  if (!lua_getmetatable(L, LUA_GLOBALSINDEX))
    return true;
  lua_pop(L, 1);
  return false;
}

// The outer object is unbound before the new one is bound, so only the innermost holds "this". An
// outer object with no other binding loses its stored table here and gets a new one when it is
// bound again.
void FrameScriptInt_BindThis(FrameScript_Object* object, int keyAt, bool raw) {
  if (s_thisDepth == s_thisStack.Count())
    *s_thisStack.New() = nullptr;
  lua_State* L = FrameScriptInt_Context();
  if (s_thisDepth)
    s_thisStack.Data()[s_thisDepth - 1]->Unbind(L, nullptr, FRAMESCRIPT_KEY_THIS, keyAt);
  s_thisStack.Data()[s_thisDepth++] = object;
  object->Bind(L, nullptr, FRAMESCRIPT_KEY_THIS, keyAt, raw);
}

void FrameScriptInt_UnbindThis(int keyAt, bool keepGlobal) {
  if (!s_thisDepth)
    return;
  lua_State* L = FrameScriptInt_Context();
  --s_thisDepth;
  // The depth is already reduced, so keepGlobal counts only for the outermost handler; in a nested
  // one the outer object takes "this" back just below.
  s_thisStack.Data()[s_thisDepth]->Unbind(L, nullptr, FRAMESCRIPT_KEY_THIS, keyAt, keepGlobal && !s_thisDepth);
  if (s_thisDepth)
    s_thisStack.Data()[s_thisDepth - 1]->Bind(L, nullptr, FRAMESCRIPT_KEY_THIS, keyAt);
}

// Has to run for each new state, since s_keys then holds that state's references. Later uses fetch
// the string by number and need not intern the text again.
void FrameScriptInt_MakeKeys(lua_State* L) {
  for (int i = 0; i < FRAMESCRIPT_KEYS; ++i) {
    lua_pushstring(L, KEY_NAMES[i]);
    s_keys[i] = luaL_ref(L, LUA_REGISTRYINDEX);
  }
}

void FrameScriptInt_PushKey(lua_State* L, int key) { lua_rawgeti(L, LUA_REGISTRYINDEX, s_keys[key]); }

// The index must be absolute: the key is pushed first, so -1 would mean the key and not the value.
void FrameScriptInt_SetGlobalAt(lua_State* L, int key, int index) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, s_keys[key]);
  lua_pushvalue(L, index);
  lua_settable(L, LUA_GLOBALSINDEX);
}

void FrameScriptInt_ClearGlobal(lua_State* L, int key) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, s_keys[key]);
  lua_pushnil(L);
  lua_settable(L, LUA_GLOBALSINDEX);
}

void FrameScriptInt_SetGlobal(lua_State* L, int key) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, s_keys[key]);
  // Moves the key below the value that was on top, the order lua_settable needs.
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
}

// ---- method tables ---------------------------------------------------------------------------
void FrameScript_RegisterMethods(const FrameScript_Method* entries, uint32_t count, FrameScript_MethodHash* hash) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  for (uint32_t i = 0; i < count; ++i) {
    // The first entry of a name stays; a repeated one asserts and is skipped, so its closure is
    // not created.
    FRAMESCRIPT_METHODENTRY* entry = FindMethod(hash, entries[i].name);
    YASSERT(!entry);
    if (entry)
      continue;
    entry = hash->New(YStrHashI(entries[i].name), entries[i].name);
    lua_pushcclosure(L, entries[i].method, 0);
    entry->ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  // A new method in a derived class may hide a base method that the cache still remembers.
  ForgetCachedMethods();
}

// Needs the state alive, because the references are released there; without one the hash keeps its
// entries. The cache is emptied before the entries it points to are freed.
void FrameScript_UnregisterMethods(FrameScript_MethodHash* hash) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  for (FRAMESCRIPT_METHODENTRY* entry = hash->Head(); entry; entry = hash->Next(entry))
    luaL_unref(L, LUA_REGISTRYINDEX, entry->ref);
  ForgetCachedMethods();
  hash->Clear();
  hash->Destroy();
}

// Looks only in the given hash, without base classes and without the cache.
int FrameScript_PushMethod(lua_State* L, const char* name, FrameScript_MethodHash* hash) {
  FRAMESCRIPT_METHODENTRY* entry = FindMethod(hash, name);
  if (!entry)
    return 0;
  lua_rawgeti(L, LUA_REGISTRYINDEX, entry->ref);
  return 1;
}

// Gives the first class for an invalid id, so the caller still gets a valid pointer.
const FrameScript_Class* FrameScriptInt_BadSimpleClass(FRAMESCRIPT_SIMPLECLASS id) {
  YASSERT(id < FRAMESCRIPT_SIMPLECLASSES);
  return &g_frameScriptSimpleClasses[0];
}

// Only notes the array; the methods reach scripts when RegisterSimpleFrameScriptMethods next runs.
void FrameScript_SetSimpleMethods(FRAMESCRIPT_SIMPLECLASS id, const FrameScript_Method* entries, uint32_t count) {
  YASSERT(id < FRAMESCRIPT_SIMPLECLASSES);
  if (id >= FRAMESCRIPT_SIMPLECLASSES)
    return;
  s_simpleMethods[id]      = entries;
  s_simpleMethodCounts[id] = entries ? count : 0;
}

void RegisterSimpleFrameScriptMethods() {
  for (uint32_t i = 0; i < FRAMESCRIPT_SIMPLECLASSES; ++i)
    FrameScript_RegisterMethods(s_simpleMethods[i], s_simpleMethodCounts[i], &s_simpleHashes[i]);
}

void UnregisterSimpleFrameScriptMethods() {
  for (uint32_t i = 0; i < FRAMESCRIPT_SIMPLECLASSES; ++i)
    FrameScript_UnregisterMethods(&s_simpleHashes[i]);
}

// ---- handlers --------------------------------------------------------------------------------
int FrameScript_SetHandler(int* slot, const char* source, const char* name) {
  // The old handler is released before the new text is compiled, so a compile error does not leave
  // the old one in place. A -1 from an earlier failure is ignored by the release.
  if (*slot)
    FrameScript_ReleaseFunction(*slot);
  if (!source || !*source) {
    *slot = 0;
    return 0;
  }
  *slot = FrameScript_CompileFunction(source, name);
  if (*slot < 0 && s_handlerErrorProc)
    s_handlerErrorProc(name ? name : "", FrameScript_GetCompileError(), s_handlerErrorParam);
  return *slot;
}

// Hands back the previous pair so that a caller can install its own for a while and then restore
// it; a null out pointer is skipped.
void FrameScript_SetHandlerErrorProc(FRAMESCRIPTHANDLERERRORPROC proc, void* param,
                                     FRAMESCRIPTHANDLERERRORPROC* previous, void** previousParam) {
  if (previous)
    *previous = s_handlerErrorProc;
  if (previousParam)
    *previousParam = s_handlerErrorParam;
  s_handlerErrorProc  = proc;
  s_handlerErrorParam = param;
}

void FrameScript_Execute(int function, FrameScript_Object* object) {
  YPARAMCHECK(function, "function");
  YPARAMCHECK(object, "objectTHIS");
  lua_State* L = FrameScriptInt_Context();
  if (L)
    FrameScriptInt_RunBound(L, function, object);
}

void FrameScript_ExecuteArgs(int function, FrameScript_Object* object, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FrameScript_ExecuteArgsV(function, object, format, args);
  va_end(args);
}

void FrameScript_ExecuteArgsV(int function, FrameScript_Object* object, const char* format, va_list args) {
  YPARAMCHECK(function, "function");
  YPARAMCHECK(format, "args_fmt");
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  // The values stay on the stack from top + 1 during the run, and the final lua_settop drops them
  // together.
  int      top   = lua_gettop(L);
  uint32_t count = FrameScriptInt_PushArgs(L, format, args);
  FrameScriptInt_SetArgs(L, top + 1, count);
  FrameScriptInt_RunBound(L, function, object);
  FrameScriptInt_ClearArgs(L, count);
  lua_settop(L, top);
}

// Only d, u, f and s directly after a percent sign make a slot. "%d of %s" gives two, arg1 and
// arg2; "%5d" gives none and leaves its argument unread, which would shift the ones after it. A
// percent sign at the end finds the terminator and ends the loop.
uint32_t FrameScriptInt_PushArgs(lua_State* L, const char* format, va_list args) {
  uint32_t slots = 0;
  for (const char* p = format; *p && slots < FRAMESCRIPT_MAXARGS; ++p) {
    if (*p != '%')
      continue;
    switch (p[1]) {
      case 'd': lua_pushnumber(L, va_arg(args, int)); break;
      case 'u': lua_pushnumber(L, va_arg(args, unsigned)); break;
      case 'f': lua_pushnumber(L, va_arg(args, double)); break;
      case 's': {
        const char* text = va_arg(args, const char*);
        // A null text still takes its slot as nil, so the arguments after it keep their numbers.
        if (text)
          lua_pushstring(L, text);
        else
          lua_pushnil(L);
        break;
      }
      default:
        continue;   // no slot; the next character is read as text again
    }
    ++p;
    ++slots;
  }
  return slots;
}

// first must be an absolute index, as SetGlobalAt pushes the key before it copies the value.
void FrameScriptInt_SetArgs(lua_State* L, int first, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    FrameScriptInt_SetGlobalAt(L, FRAMESCRIPT_KEY_ARG1 + (int)i, first + (int)i);
}

void FrameScriptInt_ClearArgs(lua_State* L, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    FrameScriptInt_ClearGlobal(L, FRAMESCRIPT_KEY_ARG1 + (int)i);
}

// Stack layout with two arguments and m_keys = k: "this" at k, event at k + 1, arg1 and arg2 at k
// + 2 and k + 3, the error handler at k + 4. Run and the destructor address these slots by number,
// so calls between them must leave the stack balanced.
CFrameScriptEventRun::CFrameScriptEventRun(lua_State* L, int values, uint32_t count)
    : m_L(L), m_values(values), m_count(count), m_keys(lua_gettop(L) + 1), m_handler(0), m_handlerFound(false),
      m_ran(false), m_thisLeft(false), m_memory(LuaMemGetState(L)) {
  // The three extra slots are for the keys of "this" and event and for the error handler.
  lua_checkstack(L, (int)count + 3);
  FrameScriptInt_PushKey(L, FRAMESCRIPT_KEY_THIS);
  FrameScriptInt_PushKey(L, FRAMESCRIPT_KEY_EVENT);
  for (uint32_t i = 0; i < count; ++i)
    FrameScriptInt_PushKey(L, FRAMESCRIPT_KEY_ARG1 + (int)i);
  FrameScriptInt_PushErrorHandler(L);
  m_handler      = lua_gettop(L);
  m_handlerFound = !lua_isnil(L, m_handler);
}

CFrameScriptEventRun::~CFrameScriptEventRun() {
  // Without a run none of these globals was set, so there is nothing to clear.
  if (m_ran) {
    for (uint32_t i = 0; i <= m_count; ++i) {   // arg1.., then event
      lua_pushvalue(m_L, i < m_count ? m_keys + 2 + (int)i : m_keys + 1);
      lua_pushnil(m_L);
      lua_settable(m_L, LUA_GLOBALSINDEX);
    }
  }
  if (m_thisLeft) {
    lua_pushvalue(m_L, m_keys);
    lua_pushnil(m_L);
    lua_settable(m_L, LUA_GLOBALSINDEX);
  }
  // Drops the keys and the error handler; the event's name and arguments below belong to the
  // caller.
  lua_settop(m_L, m_keys - 1);
}

void CFrameScriptEventRun::Run(int function, FrameScript_Object* object) {
  lua_State* L   = m_L;
  bool       raw = FrameScriptInt_GlobalsRaw(L);   // a handler may have given _G a metatable
  for (uint32_t i = 0; i <= m_count; ++i) {   // event, then arg1..
    // Keys and values run in step: i = 0 pairs event with the name, i = 1 pairs arg1 with the
    // first argument. They are set for each run because the previous handler may have changed
    // them.
    lua_pushvalue(L, m_keys + 1 + (int)i);
    lua_pushvalue(L, m_values + (int)i);
    if (raw)
      lua_rawset(L, LUA_GLOBALSINDEX);
    else
      lua_settable(L, LUA_GLOBALSINDEX);
  }
  m_ran = true;
  if (m_memory) {
    // The count of collections shows whether the safe point collected. If it did, finalizers may
    // have changed the globals' metatable, and the earlier answer for raw no longer holds.
    uint32_t collections = m_memory->collections;
    LuaMemSafePointAt(L, m_memory);
    if (m_memory->collections != collections)
      raw = FrameScriptInt_GlobalsRaw(L);   // a finalizer ran scripts
  }
  FrameScriptInt_BindThis(object, m_keys, raw);
  // The constructor found no error handler. An earlier listener may have defined one since, so it
  // is looked up again and lies one slot above the nil at m_handler.
  if (!m_handlerFound)
    FrameScriptInt_PushErrorHandler(L, raw);
  lua_rawgeti(L, LUA_REGISTRYINDEX, function);
  FrameScriptInt_CallWith(L, 0, 0, m_handlerFound ? m_handler : m_handler + 1);
  if (!m_handlerFound)
    lua_settop(L, m_handler);
  // Outside a handler "this" stays set until the next run binds its own object or the run ends.
  FrameScriptInt_UnbindThis(m_keys, true);
  // At depth 0 the unbinding left the global set, and the destructor must clear it. Inside an
  // outer handler "this" already belongs to the outer object again.
  m_thisLeft = !s_thisDepth;
}

void FrameScriptInt_RunBound(lua_State* L, int function, FrameScript_Object* object) {
  // Comes before "this" is bound and the function is pushed, so finalizers that run here do not
  // see this handler's "this".
  LuaMemSafePoint(L);
  if (object)
    FrameScriptInt_BindThis(object);
  int top = lua_gettop(L);
  // The handler must lie directly below the function, where FrameScriptInt_Call expects it;
  // lua_settop then removes it whether or not the call failed.
  FrameScriptInt_PushErrorHandler(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, function);
  FrameScriptInt_Call(L, 0, 0);
  lua_settop(L, top);
  if (object)
    FrameScriptInt_UnbindThis();
}

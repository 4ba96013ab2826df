// FrameScript_Object: the base of every engine object that scripts see, with the method tables
// of the script classes, handler runs with "this" and "arg1".."arg9", and the script events.
//
// An object appears in the state as a table whose field [0] holds the object's handle (a light
// userdata that is resolved through the object table, never an address) and whose metatable is
// __framescript_meta; absent keys are looked up as methods of the object's class. Script
// methods find their object with FrameScript_GetObjectThis, which refuses a destroyed object and
// an object of another class with a script error.
#pragma once

#include "FrameScript/FrameScript.h"

#include "stpl.h"

#include <cstdarg>
#include <cstdint>

struct EVENTLISTENERNODE;

// ---- constants -------------------------------------------------------------------------------
constexpr int      FRAMESCRIPT_NOREF     = -2;   // table reference of an unregistered object
constexpr uint32_t FRAMESCRIPT_MAXARGS   = 9;    // arg1 .. arg9

// The widget classes whose method tables FrameScript registers, in registration order.
enum FRAMESCRIPT_SIMPLECLASS {
  FRAMESCRIPT_TEXTURE,
  FRAMESCRIPT_FONTSTRING,
  FRAMESCRIPT_FRAME,
  FRAMESCRIPT_BUTTON,
  FRAMESCRIPT_CHECKBUTTON,
  FRAMESCRIPT_EDITBOX,
  FRAMESCRIPT_SIMPLEHTML,
  FRAMESCRIPT_MESSAGEFRAME,
  FRAMESCRIPT_SCROLLINGMESSAGEFRAME,
  FRAMESCRIPT_MODEL,
  FRAMESCRIPT_SCROLLFRAME,
  FRAMESCRIPT_SLIDER,
  FRAMESCRIPT_STATUSBAR,
  FRAMESCRIPT_SIMPLECLASSES
};

// ---- method tables ---------------------------------------------------------------------------
struct FrameScript_Method {
  const char*       name;
  lua_CFunction     method;
};

// A method's closure in the registry, under its name.
struct FRAMESCRIPT_METHODENTRY : TYHashObject<FRAMESCRIPT_METHODENTRY, HASHKEY_STRI> {
  int               ref;
};

// Names hash without case and compare with case.
typedef TYHashTable<FRAMESCRIPT_METHODENTRY, HASHKEY_STRI> FrameScript_MethodHash;

// A script class: its method hash and the class its lookup falls back to.
struct FrameScript_Class {
  const char*               name;
  FrameScript_MethodHash*   hash;
  const FrameScript_Class*  base;
};

void         FrameScript_RegisterMethods  (const FrameScript_Method* entries, uint32_t count, FrameScript_MethodHash* hash);
// Releases every entry's closure and empties the hash.
void         FrameScript_UnregisterMethods(FrameScript_MethodHash* hash);
int          FrameScript_PushMethod       (lua_State* L, const char* name, FrameScript_MethodHash* hash);

// The built-in widget classes. Each class's own code gives its method table before the script
// host registers them; a class without one registers nothing.
extern const FrameScript_Class g_frameScriptSimpleClasses[FRAMESCRIPT_SIMPLECLASSES];
// Fatal for an id outside the enumeration; the texture class stands in after it.
const FrameScript_Class* FrameScriptInt_BadSimpleClass(FRAMESCRIPT_SIMPLECLASS id);
inline const FrameScript_Class* FrameScript_GetSimpleClass(FRAMESCRIPT_SIMPLECLASS id) {
  if ((uint32_t)id >= FRAMESCRIPT_SIMPLECLASSES) [[unlikely]]
    return FrameScriptInt_BadSimpleClass(id);
  return &g_frameScriptSimpleClasses[id];
}
void         FrameScript_SetSimpleMethods (FRAMESCRIPT_SIMPLECLASS id, const FrameScript_Method* entries, uint32_t count);
void         RegisterSimpleFrameScriptMethods  ();
void         UnregisterSimpleFrameScriptMethods();

// ---- FrameScript_Object ----------------------------------------------------------------------
class FrameScript_Object {
public:
                        FrameScript_Object();
  // Fatal "!lua_registered" while a name binds the object; releases OnEvent and every event.
  virtual               ~FrameScript_Object();
                        FrameScript_Object(const FrameScript_Object&) = delete;
  FrameScript_Object&   operator=(const FrameScript_Object&) = delete;

  virtual const char*   GetName();
  // Pushes the named method and returns 1, or returns 0; the default walks the class chain.
  virtual int           GetScriptMethod(lua_State* L, const char* name);
  virtual const FrameScript_Class* GetScriptClass() = 0;

  // Pushes the object's table; with a name, binds the name to it as well.
  void                  RegisterScriptObject(const char* name);
  void                  UnregisterScriptObject(const char* name);
  void                  SetOnEventHandler(const char* source);
  int                   RegisterScriptEvent(const char* name);
  void                  UnregisterScriptEvent(const char* name);
  void                  RunOnEvent(const char* name);
  void                  RunOnEventArgs(const char* name, const char* format, va_list args);

  bool                  IsScriptClass(const FrameScript_Class* cls);
  uint64_t              GetScriptHandle() const      { return m_handle; }

  int32_t               lua_registered;
  int32_t               m_tableRef;
  int32_t               m_onEvent;

private:
  friend struct FrameScriptEvents;
  friend void FrameScriptInt_BindThis(FrameScript_Object* object, int keyAt, bool raw);
  friend void FrameScriptInt_UnbindThis(int keyAt, bool keepGlobal);
  void                  PushTable(lua_State* L);
  // The global is the name's, else the key's; keyAt, when not 0, is a stack index holding the key.
  // raw: the globals table has no metatable, so the global is written raw (see FrameScriptInt.h).
  void                  Bind(lua_State* L, const char* name, int key, int keyAt = 0, bool raw = false);
  void                  Unbind(lua_State* L, const char* name, int key, int keyAt = 0, bool keepGlobal = false);

  uint64_t              m_handle;
  uint32_t              m_onEventState;      // the state that m_onEvent belongs to
  TYExplicitList<EVENTLISTENERNODE> m_events;   // this object's listener nodes
};

// The object of a script method's argument 1; raises a script error for a non-table, a table
// that holds no live object, or an object outside the class (null class: any object).
FrameScript_Object* FrameScript_GetObjectThis(lua_State* L, const FrameScript_Class* cls);
// The live object behind a handle, or null.
FrameScript_Object* FrameScript_ResolveHandle(uint64_t handle);

// ---- handlers --------------------------------------------------------------------------------
// Told of each handler source that does not compile: its chunk name ("Frame:OnClick") and the
// compiler's message. The layout loader installs one while it loads a file.
typedef void (*FRAMESCRIPTHANDLERERRORPROC)(const char* name, const char* message, void* param);

// Releases *slot, then stores 0 for a null or empty source, else the compiled reference (-1 when
// it does not compile, which the handler-error procedure hears of).
int          FrameScript_SetHandler       (int* slot, const char* source, const char* name);
// Null removes it; the previous procedure and parameter come back through the out arguments.
void         FrameScript_SetHandlerErrorProc(FRAMESCRIPTHANDLERERRORPROC proc, void* param,
                                           FRAMESCRIPTHANDLERERRORPROC* previous, void** previousParam);
void         FrameScript_Execute          (int function, FrameScript_Object* object);
// "%d" int, "%f" double, "%s" text (null: nil), "%u" unsigned set arg1.. for the run.
void         FrameScript_ExecuteArgs      (int function, FrameScript_Object* object, const char* format, ...);
void         FrameScript_ExecuteArgsV     (int function, FrameScript_Object* object, const char* format, va_list args);

// ---- script events ---------------------------------------------------------------------------
void         FrameScript_SetScriptEvents  (const char* const* names, uint32_t count);
void         FrameScript_ClearScriptEvents();
// The events of the table set last (the glue screens' or the game's).
uint32_t     FrameScript_GetNumScriptEvents();
void         FrameScript_SignalEvent      (uint32_t index);
void         FrameScript_SignalEventArgs  (uint32_t index, const char* format, ...);

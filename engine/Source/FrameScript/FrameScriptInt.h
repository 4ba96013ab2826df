// Shared internals of the FrameScript module.
#pragma once

#include "FrameScript/FrameScript_Object.h"

struct LUAMEMSTATE;

// ---- host (FrameScript.cpp) ------------------------------------------------------------------
// The state, after the fatal "s_context" check; null only when that report returned.
lua_State*   FrameScriptInt_Context       ();
// Pushes _ERRORMESSAGE (looked up again while it has not been found; raw as
// FrameScriptInt_GlobalsRaw answered just before).
void         FrameScriptInt_PushErrorHandler(lua_State* L, bool raw = false);
// Calls the function below nargs arguments, with the error handler below it; on an error the
// handler has reported it (memory errors, which Lua hands no handler, are reported here) and the
// error value is popped. Returns Lua's status.
int          FrameScriptInt_Call          (lua_State* L, int nargs, int nresults);
// The same with the error handler at a stack index of its own.
int          FrameScriptInt_CallWith      (lua_State* L, int nargs, int nresults, int handler);

// ---- objects (FrameScript_Object.cpp) --------------------------------------------------------
int          FrameScriptInt_ObjectIndex   (lua_State* L);   // __index of __framescript_meta
// For the table at index: whether field [0] holds a handle, and the live object's name.
bool         FrameScriptInt_ObjectName    (lua_State* L, int index, const char** name);
void         FrameScriptInt_ClearThisStack();
// The globals that handler runs set and the error handler's name, as interned keys kept in the
// registry of the state.
enum FRAMESCRIPT_KEY { FRAMESCRIPT_KEY_THIS, FRAMESCRIPT_KEY_EVENT, FRAMESCRIPT_KEY_ARG1,
                       FRAMESCRIPT_KEY_ERRORMESSAGE = FRAMESCRIPT_KEY_ARG1 + FRAMESCRIPT_MAXARGS,
                       FRAMESCRIPT_KEYS };
void         FrameScriptInt_MakeKeys      (lua_State* L);
void         FrameScriptInt_PushKey       (lua_State* L, int key);
// Sets the global of the key to the value on top (popped); to the value at the stack index;
// to nil.
void         FrameScriptInt_SetGlobal     (lua_State* L, int key);
void         FrameScriptInt_SetGlobalAt   (lua_State* L, int key, int index);
void         FrameScriptInt_ClearGlobal   (lua_State* L, int key);
// Pushes the values of the format's slots (at most nine); returns how many.
uint32_t     FrameScriptInt_PushArgs      (lua_State* L, const char* format, va_list args);
// arg1.. = the count values at stack index first; and back to nil.
void         FrameScriptInt_SetArgs       (lua_State* L, int first, uint32_t count);
void         FrameScriptInt_ClearArgs     (lua_State* L, uint32_t count);
// Runs the handler under the error handler, with "this" bound when an object is given.
void         FrameScriptInt_RunBound      (lua_State* L, int function, FrameScript_Object* object);
// Whether the globals table has no metatable: then a raw write or read of a global is exactly
// what lua_settable and lua_gettable do, without the metamethod search.
bool         FrameScriptInt_GlobalsRaw    (lua_State* L);
// keyAt, when not 0, is a stack index holding the "this" key; raw as FrameScriptInt_GlobalsRaw
// answered just before.
void         FrameScriptInt_BindThis      (FrameScript_Object* object, int keyAt = 0, bool raw = false);
// With keepGlobal, an unbinding that leaves no outer object keeps "this" set, for a caller that
// binds again at once or clears it itself.
void         FrameScriptInt_UnbindThis    (int keyAt = 0, bool keepGlobal = false);

// The handlers of one event's listeners, run one after another. The values at stack index
// `values` are the event's name and then `count` arguments; each run sets event and arg1.. to
// them afresh and binds "this". The keys and the error handler are pushed once above the values,
// and the globals (with "this" outside a handler) are cleared once, after the last run: nothing
// between two runs can see them.
class CFrameScriptEventRun {
public:
                        CFrameScriptEventRun(lua_State* L, int values, uint32_t count);
                        ~CFrameScriptEventRun();
                        CFrameScriptEventRun(const CFrameScriptEventRun&)            = delete;
  CFrameScriptEventRun& operator=(const CFrameScriptEventRun&)                       = delete;

  void                  Run(int function, FrameScript_Object* object);

private:
  lua_State*            m_L;
  int                   m_values;
  uint32_t              m_count;
  int                   m_keys;      // the "this" key; the keys of event and arg1.. follow
  int                   m_handler;
  bool                  m_handlerFound;   // else it is looked up again for each run
  bool                  m_ran;
  bool                  m_thisLeft;       // "this" is still set by the last run
  LUAMEMSTATE*          m_memory;
};

// ---- events (FrameScript_Events.cpp) ---------------------------------------------------------
// Frees the event table when no object listens (at the state's destruction).
void         FrameScriptInt_ReleaseEvents ();

struct EVENTLISTENERNODE {
  TYLink<EVENTLISTENERNODE> m_eventLink;    // the event's listeners, registration order
  TYLink<EVENTLISTENERNODE> m_objectLink;   // the object's own nodes
  FrameScript_Object*       m_object;
  uint32_t                  m_event;
};

// Listener bookkeeping on both sides (FrameScript_Events.cpp).
struct FrameScriptEvents {
  static int  Register  (FrameScript_Object* object, const char* name);
  static void Unregister(FrameScript_Object* object, const char* name);
  static void RemoveAll (FrameScript_Object* object);
  static bool Listens   (FrameScript_Object* object, uint32_t index);
};

// A number for each state the host creates: references of an older state are never released
// into a newer one.
uint32_t     FrameScriptInt_StateSerial   ();

// CObserver: a reference-counted object that delivers messages, identified by 32-bit message
// ids, to plain callbacks and to listener objects. Registrations come from pools, not the heap.
// Removal during a dispatch only clears a registration; the outermost dispatch of the id frees
// it at its end. An observer is used on one thread at a time; only the pools are shared.
#pragma once

#include "stpl.h"

#include <cstdint>

// ---- messages --------------------------------------------------------------------------------
// Built on the sender's stack; a dispatch writes each listener's delivered id into m_id.
class CObserverMsg {
public:
  explicit              CObserverMsg(uint32_t id) : m_id(id) {}
  virtual               ~CObserverMsg() = default;

  uint32_t              m_reserved0 = 0;
  uint32_t              m_id;
  uint32_t              m_reserved1 = 0;
};

// ---- listeners -------------------------------------------------------------------------------
// Created with one reference, the creator's; a dispatch registration holds one more.
class CObserverListener {
public:
                        CObserverListener() = default;
                        CObserverListener(const CObserverListener&) = delete;
  CObserverListener&    operator=(const CObserverListener&) = delete;
  virtual               ~CObserverListener() = default;
  void                  AddRef()  { ++m_refcount; }
  void                  Release() { if (--m_refcount == 0) delete this; }
  // Nonzero when the listener handled the message.
  virtual int           OnObserverMessage(CObserverMsg* msg) = 0;

  int32_t               m_refcount = 1;
};

// Nonzero when the callback handled the message.
typedef int (*OBSERVERCALLBACK)(CObserverMsg* msg, void* userData);

// ---- registration records --------------------------------------------------------------------
struct EVENTCALLBACKREG {
  TYLink<EVENTCALLBACKREG> link;
  OBSERVERCALLBACK      callback;         // null: cleared (or a walk's cursor)
  void*                 userData;
};

struct EVENTDISPATCHREG {
  TYLink<EVENTDISPATCHREG> link;
  CObserverListener*    listener;         // null: cleared (or a walk's cursor)
  uint32_t              deliveredId;      // 0xFFFFFFFF when cleared
};

constexpr uint32_t EVENTREG_PURGE     = 0x80000000;   // cleared registrations wait for freeing
constexpr uint32_t EVENTREG_LOCKMASK  = 0x0FFFFFFF;   // dispatches in progress

class EventReg : public TYHashObject<EventReg, HASHKEY_DWORD> {
public:
  bool                  Locked() const   { return (m_lock & EVENTREG_LOCKMASK) != 0; }
  bool                  IsEmpty() const  { return m_callbacks.IsEmpty() && m_dispatches.IsEmpty(); }

  uint32_t              m_lock = 0;
  TYList<EVENTCALLBACKREG, &EVENTCALLBACKREG::link> m_callbacks;
  TYList<EVENTDISPATCHREG, &EVENTDISPATCHREG::link> m_dispatches;
};

class CEventRegistry;

// ---- CObserver -------------------------------------------------------------------------------
class CObserver {
public:
                        CObserver() = default;
                        CObserver(const CObserver&) = delete;
  CObserver&            operator=(const CObserver&) = delete;
  // Clears every registration; one that a dispatch still holds is an assertion.
  virtual               ~CObserver();

  // Replaces the user data of a registration of the same callback, or appends one.
  virtual EVENTCALLBACKREG* AddCallback(uint32_t messageId, OBSERVERCALLBACK callback, void* userData);
  // Finds the listener's registration or appends one; takes a reference on the listener.
  virtual EVENTDISPATCHREG* AddDispatch(uint32_t messageId, uint32_t deliveredId, CObserverListener* listener);
  virtual int           Query(void*)     { return 0; }
  virtual int           Notify(CObserverMsg* msg);
  // 1 when a callback or listener handled the message; 0 also when nobody is registered.
  virtual int           NotifyId(uint32_t messageId, CObserverMsg* msg);

  void                  RemoveCallback(uint32_t messageId, OBSERVERCALLBACK callback);      // null: all
  void                  RemoveDispatch(uint32_t messageId, CObserverListener* listener);    // null: all
  bool                  IsObserved(uint32_t messageId) const;
  bool                  IsListening(uint32_t messageId, const CObserverListener* listener) const;

  void                  AddRef()         { ++m_refcount; }
  void                  Release()        { if (--m_refcount == 0) delete this; }

  int32_t               m_refcount       = 1;
  CEventRegistry*       m_pEventRegistry = nullptr;

private:
  EventReg*             FindReg(uint32_t messageId) const;
  EventReg*             GetReg(uint32_t messageId);
  void                  FreeRegIfEmpty(EventReg* reg);
  void                  Purge(EventReg* reg);
};

// ---- pools -----------------------------------------------------------------------------------
// Blocks of the three registration pools still in use (records, callbacks, dispatches).
void     ObserverGetPoolUse  (uint32_t* regs, uint32_t* callbacks, uint32_t* dispatches);
// Reports blocks still handed out and frees every chunk; run by the event system's shut-down.
void     ObserverDestroyPools();

// OsCall: a registry of the engine's threads and of the event contexts they run, for post-mortem
// diagnosis. A registered thread keeps a stack of instrumented calls; a context record keeps
// rings of traced calls, data words and turn marks with a CRC-32 per turn. OsCallDump writes it
// all to a text file.
#pragma once

#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t OSCALL_STACKDEPTH = 512;
constexpr uint32_t OSCALL_DATARING   = 256;
constexpr uint32_t OSCALL_TURNRING   = 1024;
constexpr uint32_t OSCALL_NAMECHARS  = 128;
constexpr uint64_t OSCALL_CALLENTRY  = 1ull << 63;   // ring word: a call entry's address mark
constexpr uint8_t  OSCALL_DATATAG    = 0x80;         // ring tag: a data entry's mark

// ---- types -----------------------------------------------------------------------------------
struct OsCallContextData;

struct OsCallStackEntry {
  uintptr_t           returnAddress;
  uintptr_t           function;
  uint32_t            traced;
};

struct OsCallThreadData {
  TYLink<OsCallThreadData> m_link;
  uint32_t            m_threadId;
  uint32_t            m_trace;                       // the thread's own trace switch
  OsCallContextData*  m_contextData;                 // the context the thread is running
  OsCallStackEntry    m_stack[OSCALL_STACKDEPTH];
  uint32_t            m_depth;
  char                m_name[OSCALL_NAMECHARS];      // "%s [%u]": name and thread id
};

struct OsCallTurnEntry {
  uint32_t            turnId;
  uint32_t            dataStart;                     // data-ring write index at the turn's start
};

struct OsCallDataEntry {
  uint64_t            word;                          // traced word, or address | OSCALL_CALLENTRY
  uint8_t             tag;                           // call depth (7 bits), | OSCALL_DATATAG for data
};

// Ring indices only grow; an entry lives at its index modulo the ring's size, and the oldest
// index follows so that a ring keeps its newest entries.
struct OsCallContextData {
  TYLink<OsCallContextData> m_link;
  OsCallThreadData*   m_threadData;                  // the thread running the context
  uint32_t            m_checksum;                    // CRC-32 register of the current turn
  uint32_t            m_turnId;                      // turns begun
  uint32_t            m_turnIdComplete;              // turns completed
  OsCallTurnEntry     m_turns[OSCALL_TURNRING];
  uint32_t            m_turnOldest;
  uint32_t            m_turnWrite;
  OsCallDataEntry     m_data[OSCALL_DATARING];
  uint32_t            m_dataOldest;
  uint32_t            m_dataWrite;
  char                m_name[OSCALL_NAMECHARS];
};

// ---- threads ---------------------------------------------------------------------------------
void                OsCallRegisterThread     (const char* name);
void                OsCallUnregisterThread   ();

// ---- contexts --------------------------------------------------------------------------------
OsCallContextData*  OsCallCreateContextData  (const char* name);
void                OsCallDestroyContextData (OsCallContextData* contextData);
void                OsCallEnterContext       (OsCallContextData* contextData);
void                OsCallLeaveContext       (OsCallContextData* contextData);

// ---- tracing ---------------------------------------------------------------------------------
void                OsCallSetTraceEnabled    (int enabled);
OsCallThreadData*   OsCallSetThreadTrace     (int enabled);
void                OsCallBeginTurn          ();
void                OsCallEndTurn            ();
uint32_t            OsCallGetTurnChecksum    ();
void                OsCallTraceData          (uint32_t word);

// ---- instrumented calls ----------------------------------------------------------------------
// Push returns false when nothing was recorded (no registered thread, or the stack is full);
// the caller then returns normally and must not pop. Pop returns the saved return address.
int                 OsCallPushCall           (uintptr_t function, uintptr_t returnAddress);
uintptr_t           OsCallPopCall            ();

// ---- dump ------------------------------------------------------------------------------------
void                OsCallDump               (const char* path);   // null: "calldump.log"

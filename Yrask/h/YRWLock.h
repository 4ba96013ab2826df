// YRWLock: a reader/writer lock of three 32-bit words that spins, then sleeps on events lent by
// two process-wide pools (1024 auto-reset events for writers, 1024 manual-reset for readers).
// Not re-entrant for writers; a reader must not ask for the exclusive side.
// The debug locks record every owner and waiter with source file and line, and print them to
// the debugger output on misuse and whenever a reader/writer wait lasts a minute.
#pragma once

#include "YLock.h"

#include <atomic>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t YRWLOCK_EVENTS       = 1024;        // per pool
constexpr uint32_t YRWLOCK_RINGSLOTS    = 2048;        // free-event ring of a pool
constexpr uint32_t YRWLOCK_EVENTSHIFT   = 21;          // event number in bits 21 to 31
constexpr uint32_t YRWLOCK_WAITMS       = 60000;       // wait before the records are printed
constexpr uint32_t YDEBUGLOCK_ENTRIES   = 256;         // record pool; entry 0 ends a chain

// ---- YRWLock ---------------------------------------------------------------------------------
class YRWLock {
public:
                        YRWLock();
                        ~YRWLock();
                        YRWLock(const YRWLock&) = delete;
  YRWLock&              operator=(const YRWLock&) = delete;

  void                  Enter(int write);              // nonzero: exclusive, 0: shared
  int                   TryEnter(int write);           // nonzero when acquired without waiting
  void                  Leave(int write);              // as given to the matching enter

private:
  void                  EnterExclusive();
  void                  EnterShared();
  void                  FormGroup();
  void                  WaitAdmitted();
  void                  LeaveExclusive();
  void                  LeaveShared(uint32_t value);
  int                   TryEnterShared();
  void                  ReleaseToken();

  // The token and the reader word share one aligned 8 bytes, so that a lone reader takes and
  // gives back both in one compare-exchange.
  alignas(8) std::atomic<uint32_t> m_token;            // 1 while the exclusive side is free
  std::atomic<uint32_t> m_readers;                     // event | 1 admitted | 2 per reader
  std::atomic<uint32_t> m_writers;                     // event | waiting writers after the first
  // A hint set once a reader has joined another's group: from then on a shared enter counts
  // itself in at once instead of trying the lone reader's exchange first (a failed exchange
  // costs a locked operation on a line the other readers are writing). It has a cache line of
  // its own, which it only reads once set, so reading it does not fetch the readers' line ahead
  // of the add that then has to own it.
  alignas(64) std::atomic<uint32_t> m_joined;
};

// Test and tool API: the wait before a reader/writer lock prints the records (default 60000 ms),
// and the number of such waits that ran out since the start.
void     YRWLockSetWaitTimeout  (uint32_t milliseconds);
uint32_t YRWLockGetTimeoutCount ();
// Spins before a contended lock sleeps: 4000 on several processors, 1 on one.
uint32_t YRWLockGetSpinCount    ();

// ---- debug locks -----------------------------------------------------------------------------
// Links every debug lock of a kind into its global list and heads its chain of records.
class CDebugLock {
public:
  CDebugLock*           m_prev;
  CDebugLock*           m_next;
  uint32_t              m_chain;                       // first record, 0 for none
};

class CDebugYCritSect : public CDebugLock {
public:
                        CDebugYCritSect();
                        ~CDebugYCritSect();
                        CDebugYCritSect(const CDebugYCritSect&) = delete;
  CDebugYCritSect&      operator=(const CDebugYCritSect&) = delete;

  void                  Enter(const char* file, uint32_t line);
  int                   TryEnter(const char* file, uint32_t line);
  void                  Leave(const char* file, uint32_t line);
  static void           DumpAllEntries(const char* file = __builtin_FILE(),
                                       uint32_t line = __builtin_LINE());

private:
  YCritSect             m_sect;
};

class CDebugYRWLock : public CDebugLock {
public:
                        CDebugYRWLock();
                        ~CDebugYRWLock();
                        CDebugYRWLock(const CDebugYRWLock&) = delete;
  CDebugYRWLock&        operator=(const CDebugYRWLock&) = delete;

  void                  Enter(int write, const char* file, uint32_t line);
  int                   TryEnter(int write, const char* file, uint32_t line);
  void                  Leave(int write, const char* file, uint32_t line);
  static void           DumpAllEntries(const char* file = __builtin_FILE(),
                                       uint32_t line = __builtin_LINE());

private:
  YRWLock               m_lock;
};

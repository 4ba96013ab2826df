// YLock: the library's critical section, lazily created module locks and the waitable objects
// (events, mutexes, semaphores, thread handles) with single and multiple waits. Wait results are
// 0 + index when an object was signalled, YWAIT_TIMEOUT when the time ran out and YWAIT_FAILED
// on failure (the last error tells why).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// ---- wait results and limits -----------------------------------------------------------------
constexpr uint32_t YWAIT_OBJECT_0   = 0;
constexpr uint32_t YWAIT_TIMEOUT    = 258;
constexpr uint32_t YWAIT_FAILED     = 0xFFFFFFFF;
constexpr uint32_t YWAIT_INFINITE   = 0xFFFFFFFF;   // milliseconds: no limit
constexpr uint32_t YWAIT_MAXOBJECTS = 64;

// Error codes set by the wait objects besides the library's own.
constexpr uint32_t YERR_NOT_OWNER      = 288;       // mutex released by a thread that does not hold it
constexpr uint32_t YERR_TOO_MANY_POSTS = 298;       // semaphore released past its maximum
constexpr uint32_t YERR_ALREADY_EXISTS = 183;       // named mutex opened rather than created

// ---- handles ---------------------------------------------------------------------------------
// A waitable object. Copies (YSyncObject::Copy) share the object; it dies with its last handle.
typedef struct YWAITOBJECT* YHANDLE;

int      YHandleClose         (YHANDLE handle);
YHANDLE  YHandleDuplicate     (YHANDLE handle);
// More than 64 handles return YWAIT_FAILED at once. With waitAll, returns 0 once every object
// is signalled at the same moment (and takes them all together).
uint32_t YWaitMultipleHandles (uint32_t count, const YHANDLE* handles, int waitAll, uint32_t milliseconds);

// ---- YCritSect -------------------------------------------------------------------------------
// Recursive mutual exclusion: the holder may enter again and leaves as often as it entered.
class YCritSect {
public:
  constexpr             YCritSect() : m_state(0), m_owner(0), m_recursion(0) {}
                        ~YCritSect() = default;
                        YCritSect(const YCritSect&) = delete;
  YCritSect&            operator=(const YCritSect&) = delete;

  void                  Enter();
  int                   TryEnter();          // nonzero when entered, never waits
  void                  Leave();
  int                   IsHeld() const;      // nonzero when the calling thread holds it

private:
  void                  EnterContended();

  std::atomic<uint32_t> m_state;             // 0 free, 1 held, 2 held with sleepers
  std::atomic<uint32_t> m_owner;             // thread id of the holder, 0 when free
  uint32_t              m_recursion;         // enters of the holder not yet left
};

// ---- YLazyCritSect ---------------------------------------------------------------------------
// A module lock that needs no start-up: constant-initialised, its critical section is built in
// place on the first Enter (serialised by the spin word), so it works before static constructors.
class YLazyCritSect {
public:
  constexpr             YLazyCritSect() : m_spin(0), m_sect(nullptr), m_storage{} {}
                        YLazyCritSect(const YLazyCritSect&) = delete;
  YLazyCritSect&        operator=(const YLazyCritSect&) = delete;

  void                  Enter()    { Get()->Enter(); }
  int                   TryEnter() { return Get()->TryEnter(); }
  void                  Leave()    { Get()->Leave(); }

private:
  YCritSect*            Get() {
    YCritSect* sect = m_sect.load(std::memory_order_acquire);
    return sect ? sect : Create();
  }
  YCritSect*            Create();

  std::atomic<int32_t>    m_spin;
  std::atomic<YCritSect*> m_sect;
  alignas(YCritSect) unsigned char m_storage[sizeof(YCritSect)];
};

// Scoped holder for either kind of section.
template <class T>
class TYLockGuard {
public:
  explicit              TYLockGuard(T& lock) : m_lock(lock) { m_lock.Enter(); }
                        ~TYLockGuard() { m_lock.Leave(); }
                        TYLockGuard(const TYLockGuard&) = delete;
  TYLockGuard&          operator=(const TYLockGuard&) = delete;
private:
  T&                    m_lock;
};

// ---- YSyncObject -----------------------------------------------------------------------------
// One wait handle, null when empty. Destruction closes it.
class YSyncObject {
public:
                        YSyncObject() : m_handle(nullptr) {}
                        ~YSyncObject();
                        YSyncObject(const YSyncObject&) = delete;
  YSyncObject&          operator=(const YSyncObject&) = delete;

  void                  Close();
  void                  Copy(const YSyncObject& other);     // shares the other's object
  uint32_t              Wait(uint32_t milliseconds);
  // Null objects and empty handles are skipped; the result indexes the caller's array.
  static uint32_t       WaitMultiple(uint32_t count, YSyncObject* const* objects, int waitAll,
                                     uint32_t milliseconds);

  YHANDLE               Handle() const { return m_handle; }
  void                  Attach(YHANDLE handle);             // takes over the handle

protected:
  YHANDLE               m_handle;
};

// ---- YEvent ----------------------------------------------------------------------------------
class YEvent : public YSyncObject {
public:
                        YEvent(int manualReset, int initialState);
  void                  Set();
  void                  Reset();
};

// ---- YMutex ----------------------------------------------------------------------------------
// Recursive, owned by a thread. A named mutex is shared between processes through a POSIX
// named semaphore; the handle that created the name removes it when it is closed.
class YMutex : public YSyncObject {
public:
                        YMutex();                                  // unnamed, not owned
                        YMutex(int initialOwner, const char* name);
  explicit              YMutex(const char* name);                  // opens an existing one
  void                  Create(int initialOwner, const char* name);
  int                   Release();
};

// ---- YSemaphore ------------------------------------------------------------------------------
class YSemaphore : public YSyncObject {
public:
                        YSemaphore(int32_t initialCount, int32_t maximumCount);
  int                   Release(int32_t count, int32_t* previousCount = nullptr);
};

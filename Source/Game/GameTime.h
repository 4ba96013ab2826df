// CGameTime: the game clock. It keeps the world time as a QorTime of which only hour and minute
// advance, steps it one game minute at a time at its speed (game minutes per real second) and
// runs the callbacks registered for the minute it steps onto. Local offsets of minutes and days
// correct every time that is set. Main thread only; the client has one clock (GameTime_C).
#pragma once

#include "Base/Handle.h"
#include "Common/QorTime.h"
#include "stpl.h"

#include <cstdint>

class CGameTime;

// ---- constants -------------------------------------------------------------------------------------
constexpr float    GAMETIME_MIN_SPEED    = 1.0f / 60.0f;   // one game minute per real minute
constexpr float    GAMETIME_MAX_SPEED    = 60.0f;
constexpr int32_t  GAMETIME_DAY_MINUTES  = 1440;

// ---- callbacks -------------------------------------------------------------------------------------
typedef void (*GAMETIMECALLBACK)(CGameTime* clock, void* param);

class CGameTimeCallback;

struct GAMETIMECBSTRUCT {
  GAMETIMECALLBACK           callback;
  void*                      param;
  CGameTimeCallback*         owner;
  TYLink<GAMETIMECBSTRUCT>   link;
};

// The handle the registering code owns; its last HandleClose unregisters the function.
class CGameTimeCallback : public CHandleObject {
public:
                             ~CGameTimeCallback() override;

  CGameTime*                 m_clock = nullptr;   // null once the clock has cleared its callbacks
  uint32_t                   m_minute = 0;        // minute of the day it runs at
  GAMETIMECBSTRUCT           m_cb{};
};
typedef CGameTimeCallback* HGAMETIMECALLBACK;

// The callbacks due at one minute of the day (the key).
struct TIMESTAMPSTRUCT : TYHashObject<TIMESTAMPSTRUCT, HASHKEY_DWORD> {
  TYList<GAMETIMECBSTRUCT, &GAMETIMECBSTRUCT::link> callbacks;
};

// ---- the clock --------------------------------------------------------------------------------------
class CGameTime {
public:
                             CGameTime();          // allocates nothing
                             CGameTime(const CGameTime&) = delete;
  CGameTime&                 operator=(const CGameTime&) = delete;
                             ~CGameTime();

  // ---- advancing -------------------------------------------------------------------------------------
  void                       Tick            (float seconds);
  void                       AdvanceMinute   ();

  // ---- setting ---------------------------------------------------------------------------------------
  // At once: the offsets applied, then one minute step onto the time (its callbacks run).
  void                       SetTime         (const QorTime& time);
  // Forward (or through midnight when forced) step by step; backwards the clock holds instead.
  void                       SetTimeSmooth   (const QorTime& time, bool force);
  void                       SetOffsets      (int32_t minutes, int32_t days, bool apply);
  void                       SetToLocalTime  (bool immediate);
  // Clamped to GAMETIME_MIN_SPEED..GAMETIME_MAX_SPEED; a speed that is not a number is not
  // stored. Returns the previous speed.
  float                      SetSpeed        (float speed);

  // ---- reading ---------------------------------------------------------------------------------------
  const QorTime&             GetTime         () const { return m_time; }
  float                      GetSpeed        () const { return m_speed; }
  int32_t                    GetMinuteOffset () const { return m_minuteOffset; }
  int32_t                    GetDayOffset    () const { return m_dayOffset; }
  uint32_t                   GetMinuteCount  () const { return m_minuteCount; }
  uint32_t                   GetHeldMinutes  () const { return m_heldMinutes; }
  // The fraction of the game day in [0, 1), smooth between minute steps.
  float                      GetDayFraction  () const;

  // ---- callbacks -------------------------------------------------------------------------------------
  // Runs function each time the clock steps onto time's hour:minute, whatever its date. Null
  // when hour or minute is unset; a null function is fatal ("callback").
  HGAMETIMECALLBACK          RegisterCallback(const QorTime& time, GAMETIMECALLBACK function, void* param);
  // Unregisters every callback; the handles stay valid until their owners close them.
  void                       ClearCallbacks  ();

private:
  friend class CGameTimeCallback;
  void                       ApplyOffsets    (QorTime* time) const;
  void                       RunCallbacks    (uint32_t minute);
  void                       Unregister      (CGameTimeCallback* cb);

  QorTime                    m_time;
  int32_t                    m_minuteOffset;
  int32_t                    m_dayOffset;
  uint32_t                   m_minuteCount;
  float                      m_speed;
  float                      m_gameMinutesThisTick;
  uint32_t                   m_heldMinutes;
  uint32_t                   m_lastStepTick;
  float                      m_minutesAtLastStep;
  TYHashTable<TIMESTAMPSTRUCT, HASHKEY_DWORD> m_callbacks;
};

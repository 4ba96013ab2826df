/*
 * Turns real seconds into game minutes and steps the time of day through them, running the
 * callbacks filed under each minute reached. Tick gathers fractions of a minute, pays off any hold
 * first, and hands whole minutes to AdvanceMinute, which also records the point from which
 * GetDayFraction interpolates. Times that are set pass through the local offsets and then reach
 * the clock by the same minute step, or start a hold when they lie behind it. Callback nodes live
 * inside their handles, so clock and handle each cut the tie when they go first.
 */
#include "Game/GameTime.h"

#include "Os/Time.h"
#include "YErr.h"

#include <cmath>
#include <ctime>

namespace {

// The remainder keeps the sign of m, so a negative one needs a day added: -10 becomes 1430, and
// 1450 becomes 10.
int32_t WrapDay(int32_t m) {
  m %= GAMETIME_DAY_MINUTES;
  return m < 0 ? m + GAMETIME_DAY_MINUTES : m;
}

// -1 marks an unset field; day arithmetic is skipped unless the whole date is known.
bool HasDate(const QorTime& t) { return t.year != -1 && t.month != -1 && t.monthday != -1; }

}  // namespace

// ---- callbacks --------------------------------------------------------------------------------------
CGameTimeCallback::~CGameTimeCallback() {
  // Null after ClearCallbacks, so a handle that outlives the clock does not reach into it.
  if (m_clock)
    m_clock->Unregister(this);
}

// ---- the clock --------------------------------------------------------------------------------------
CGameTime::CGameTime()
    : m_minuteOffset(0), m_dayOffset(0), m_minuteCount(0), m_speed(GAMETIME_MIN_SPEED), m_gameMinutesThisTick(0.0f),
      m_heldMinutes(0), m_lastStepTick(OsGetTickCount()), m_minutesAtLastStep(0.0f) {}

CGameTime::~CGameTime() { ClearCallbacks(); }

void CGameTime::Tick(float seconds) {
  m_gameMinutesThisTick += seconds * m_speed;
  if (m_heldMinutes > 0 && m_gameMinutesThisTick >= 1.0f) {
    float    whole = std::floor(m_gameMinutesThisTick);
    // Compared as floats, so the cast only happens when the value fits. With 3.5 minutes gathered
    // and 2 held, c is 2 and 1.5 remain, enough for one step.
    uint32_t c     = whole < (float)m_heldMinutes ? (uint32_t)whole : m_heldMinutes;
    m_heldMinutes -= c;
    m_gameMinutesThisTick -= (float)c;
    if (!(m_gameMinutesThisTick >= 0.0f))
      YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_gameMinutesThisTick >= 0.0f", 0, 1);
  }
  // Past a whole day only the last day's steps matter for the time of day; dropping the others
  // keeps the count of steps bounded, and a large float sum would never come down by 1.
  if (m_gameMinutesThisTick >= (float)(2 * GAMETIME_DAY_MINUTES))
    m_gameMinutesThisTick = (float)GAMETIME_DAY_MINUTES + std::fmod(m_gameMinutesThisTick, 1.0f);
  while (m_gameMinutesThisTick >= 1.0f) {
    // Taken off before the step, because AdvanceMinute adds the remainder to its interpolation
    // base. From minute 600 with 2.5 gathered, the steps record 601 + 1.5 and 602 + 0.5, both
    // 602.5.
    m_gameMinutesThisTick -= 1.0f;
    AdvanceMinute();
  }
}

void CGameTime::AdvanceMinute() {
  int32_t m = (m_time.GetMinutesOfDay() + 1) % GAMETIME_DAY_MINUTES;
  m_time.SetMinutesOfDay(m);
  ++m_minuteCount;
  // The callbacks already see the new minute in m_time.
  RunCallbacks((uint32_t)m);
  m_lastStepTick      = OsGetTickCount();
  m_minutesAtLastStep = (float)m + m_gameMinutesThisTick;
}

void CGameTime::RunCallbacks(uint32_t minute) {
  TIMESTAMPSTRUCT* stamp = m_callbacks.Find(minute, HASHKEY_DWORD(minute));
  if (!stamp)
    return;
  for (GAMETIMECBSTRUCT* curr = stamp->callbacks.Head(); curr;) {
    // Taken first: a callback may close its own handle.
    GAMETIMECBSTRUCT* next = stamp->callbacks.Next(curr);
    YASSERT(curr->callback);
    if (curr->callback)
      curr->callback(this, curr->param);
    // If the callback closed the last handle of this minute, Unregister has deleted stamp; next is
    // then null and the loop ends without touching it.
    curr = next;
  }
}

// ---- setting ----------------------------------------------------------------------------------------
void CGameTime::ApplyOffsets(QorTime* t) const {
  // Wraps within the day and carries nothing into the date: 23:30 plus 60 minutes gives 00:30.
  if (m_minuteOffset)
    t->SetMinutesOfDay(WrapDay(t->GetMinutesOfDay() + m_minuteOffset));
  if (m_dayOffset && HasDate(*t))
    t->SetDays(t->GetDays() + m_dayOffset);
}

void CGameTime::SetTime(const QorTime& time) {
  QorTime t = time;
  ApplyOffsets(&t);
  m_time = t;
  // One minute back without callbacks, so that the step lands on the time.
  if (m_time.hour != -1 && m_time.minute != -1)
    m_time.SetMinutesOfDay(WrapDay(m_time.GetMinutesOfDay() - 1));
  // For 08:00 the clock stands at minute 479 here and steps onto 480; for midnight it goes from
  // 1439 to 0.
  AdvanceMinute();
}

void CGameTime::SetTimeSmooth(const QorTime& time, bool force) {
  QorTime n = time;
  ApplyOffsets(&n);
  int32_t c = m_time.GetMinutesOfDay(), d = n.GetMinutesOfDay();
  if (force || d - c > 0) {
    // A forced set from minute 1430 to 10 wraps -1420 to 20 steps, so the callbacks on both sides
    // of midnight run.
    for (int32_t i = 0, steps = WrapDay(d - c); i < steps; ++i)
      AdvanceMinute();
    // The steps moved only the time of day; the date comes from n.
    m_time = n;
    return;
  }
  // Behind the clock: show the clock's time and hold it for the minutes it is ahead. Set, not
  // added: a second correction during a hold must not count the same minutes twice.
  int32_t e     = c - d;
  // Takes the date from n; the time of day is put back below. With the clock at 605 and n at 600,
  // e is 5, the clock still shows 605, and Tick swallows the next 5 game minutes.
  m_time        = n;
  m_heldMinutes = (uint32_t)e;
  m_time.SetMinutesOfDay((d + e) % GAMETIME_DAY_MINUTES);
}

void CGameTime::SetOffsets(int32_t minutes, int32_t days, bool apply) {
  // The old offsets come off first, while the members still hold them, or SetTime would add the
  // new ones on top. At 10:00 with an offset of 60, a new offset of 30 gives 09:00, then 09:30.
  if (m_minuteOffset)
    m_time.SetMinutesOfDay(WrapDay(m_time.GetMinutesOfDay() - m_minuteOffset));
  if (m_dayOffset && HasDate(m_time))
    m_time.SetDays(m_time.GetDays() - m_dayOffset);
  m_minuteOffset = minutes;
  m_dayOffset    = days;
  if (apply)
    SetTime(m_time);
}

void CGameTime::SetToLocalTime(bool immediate) {
  time_t    now = OsGetTime(nullptr);
  struct tm local;
  if (!localtime_r(&now, &local))
    return;
  QorTime t;
  t.minute   = local.tm_min;
  t.hour     = local.tm_hour;
  t.weekday  = local.tm_wday;
  // QorTime counts days of the month from 0, tm_mday from 1.
  t.monthday = local.tm_mday - 1;
  t.month    = local.tm_mon;
  // Years count from 2000 and are kept for 2000 to 2030: tm_year 124 gives 24. Others become -1,
  // which HasDate treats as no date.
  t.year     = local.tm_year >= 100 && local.tm_year <= 130 ? local.tm_year - 100 : -1;
  if (immediate)
    SetTime(t);
  else
    SetTimeSmooth(t, false);
}

float CGameTime::SetSpeed(float speed) {
  float old = m_speed;
  // NaN fails both comparisons of the clamp and would be stored.
  if (std::isnan(speed))
    return old;
  m_speed = speed < GAMETIME_MIN_SPEED ? GAMETIME_MIN_SPEED : speed > GAMETIME_MAX_SPEED ? GAMETIME_MAX_SPEED : speed;
  return old;
}

// ---- reading ----------------------------------------------------------------------------------------
float CGameTime::GetDayFraction() const {
  // Signed: a step tick ahead of now (a tick taken after this frame's) counts as no time.
  int32_t ms = (int32_t)(OsGetTickCount() - m_lastStepTick);
  double  x  = (double)(ms > 0 ? ms : 0) * 0.001 * m_speed + m_minutesAtLastStep;
  x          = std::fmod(x, (double)GAMETIME_DAY_MINUTES);
  if (!(x >= 0.0))
    x = x < 0.0 ? x + GAMETIME_DAY_MINUTES : 0.0;
  float f = (float)(x / GAMETIME_DAY_MINUTES);
  // Rounding to float can turn a value just below 1 into 1.0; the largest float below 1 keeps the
  // range half-open.
  return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

// ---- callbacks --------------------------------------------------------------------------------------
HGAMETIMECALLBACK CGameTime::RegisterCallback(const QorTime& time, GAMETIMECALLBACK function, void* param) {
  YPARAMCHECK(function, "callback");
  if (time.hour == -1 || time.minute == -1)
    return nullptr;
  uint32_t         minute = (uint32_t)time.GetMinutesOfDay();
  TIMESTAMPSTRUCT* stamp  = m_callbacks.Find(minute, HASHKEY_DWORD(minute));
  if (!stamp)
    stamp = m_callbacks.New(minute, HASHKEY_DWORD(minute));
  CGameTimeCallback* cb = new CGameTimeCallback;
  cb->m_clock           = this;
  cb->m_minute          = minute;
  cb->m_cb.callback     = function;
  cb->m_cb.param        = param;
  // Lets ClearCallbacks get from the list node back to its handle.
  cb->m_cb.owner        = cb;
  stamp->callbacks.Link(&cb->m_cb, STPL_LINK_BEFORE, nullptr);
  return static_cast<HGAMETIMECALLBACK>(HandleCreate(cb));
}

void CGameTime::Unregister(CGameTimeCallback* cb) {
  TIMESTAMPSTRUCT* stamp = m_callbacks.Find(cb->m_minute, HASHKEY_DWORD(cb->m_minute));
  cb->m_cb.link.Unlink();
  cb->m_clock = nullptr;
  // An empty record is dropped, so RunCallbacks finds one only for minutes with a callback.
  if (stamp && stamp->callbacks.IsEmpty())
    m_callbacks.Delete(stamp);
}

void CGameTime::ClearCallbacks() {
  for (TIMESTAMPSTRUCT* stamp = m_callbacks.Head(); stamp; stamp = m_callbacks.Next(stamp))
    while (GAMETIMECBSTRUCT* cb = stamp->callbacks.Head()) {
      // The nodes belong to the handles, so they are detached here, not deleted; Clear then frees
      // only the minute records.
      cb->owner->m_clock = nullptr;
      cb->link.Unlink();
    }
  m_callbacks.Clear();
}

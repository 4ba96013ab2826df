// CInputObserver: the process-wide observer that turns input events into observer messages, so
// that objects subscribe to keyboard, mouse, focus and size input by message id. It keeps an
// event handler for an id registered in the current context only while someone listens to it.
// Mouse positions arrive in interface units (0 to 0.8 across, 0 to 0.6 up).
#pragma once

#include "Event/CObserver.h"
#include "Event/EvtApi.h"

#include <cstdint>

// ---- message ids -----------------------------------------------------------------------------
constexpr uint32_t INPUTMSG_KEYDOWN            = 0x40060064;
constexpr uint32_t INPUTMSG_KEYREPEAT          = 0x40060065;
constexpr uint32_t INPUTMSG_KEYUP              = 0x40060066;
constexpr uint32_t INPUTMSG_CHAR               = 0x40060067;
constexpr uint32_t INPUTMSG_IME                = 0x40060068;
constexpr uint32_t INPUTMSG_MOUSEDOWN          = 0x400500C8;
constexpr uint32_t INPUTMSG_MOUSEUP            = 0x400500C9;
constexpr uint32_t INPUTMSG_MOUSEMOVE          = 0x400500CA;
constexpr uint32_t INPUTMSG_MOUSEMOVE_RELATIVE = 0x400500CB;
constexpr uint32_t INPUTMSG_MOUSEMODE_CHANGED  = 0x400500CC;
constexpr uint32_t INPUTMSG_MOUSEWHEEL         = 0x400500CD;
constexpr uint32_t INPUTMSG_SIZE               = 0x40040064;
constexpr uint32_t INPUTMSG_FOCUS              = 0x40040065;
constexpr uint32_t INPUTMSG_COUNT              = 13;

// ---- message classes -------------------------------------------------------------------------
template <class DATA>
class TInputMsg : public CObserverMsg {
public:
                        TInputMsg(uint32_t id, const DATA& data) : CObserverMsg(id), m_data(data) {}
  DATA                  m_data;
};
typedef TInputMsg<EvtCharData>  CCharMsg;
typedef TInputMsg<EvtKeyData>   CKeyMsg;
typedef TInputMsg<EvtImeData>   CImeMsg;
typedef TInputMsg<EvtMouseData> CMouseMsg;    // x and y in interface units
typedef TInputMsg<EvtSizeData>  CSizeMsg;
typedef TInputMsg<EvtFocusData> CFocusMsg;

// ---- CInputObserver --------------------------------------------------------------------------
class CInputObserver : public CObserver {
public:
  // The one instance, created with one reference on first use.
  static CInputObserver* Get();
  // Drops the instance's reference (the event system's shut-down); the next Get makes a new one.
  static void           ReleaseInstance();

                        ~CInputObserver() override;

  // Both return false for an id that is not an input message id.
  bool                  Subscribe  (uint32_t messageId, CObserverListener* listener);
  bool                  Unsubscribe(uint32_t messageId, CObserverListener* listener);
  void                  SetMouseMode(uint32_t mode, uint32_t buttonMask);

private:
                        CInputObserver() = default;
};

/*
 * Bridges engine events to observer listeners. The first subscription to an id registers a
 * translator as the handler of the matching event. When that event is dispatched, the translator
 * copies its data into a message on the stack and Post passes it to the inherited Notify. Once an
 * id has no listener left, its translator is unregistered, at once or, during a dispatch, by Post
 * afterwards.
 */
#include "Event/CInputObserver.h"

#include "Event/FrameCoords.h"
#include "YErr.h"

namespace {

void Post(uint32_t messageId, CObserverMsg* msg, void* param);

template <uint32_t ID, class DATA>
int Translator(const void* data, void* param) {
  TInputMsg<DATA> msg(ID, *static_cast<const DATA*>(data));
  Post(ID, &msg, param);
  // Nonzero lets the event walk go on to the handlers behind this one, whatever the listeners
  // answered.
  return 1;
}

template <uint32_t ID>
int MouseTranslator(const void* data, void* param) {
  CMouseMsg msg(ID, *static_cast<const EvtMouseData*>(data));
  NormalizedToInterfaceCoords(&msg.m_data.x, &msg.m_data.y, msg.m_data.x, msg.m_data.y);
  Post(ID, &msg, param);
  return 1;
}

struct INPUTMSGDESC {
  uint32_t       messageId;
  uint32_t       eventId;
  float          priority;
  EvtHandlerFunc translator;
};

// A missing row would compile but leave a zeroed entry with a null translator, so the rows and
// INPUTMSG_COUNT change together.
const INPUTMSGDESC s_inputMessages[INPUTMSG_COUNT] = {
  {INPUTMSG_KEYDOWN,            EVENT_ID_KEYDOWN,            0.0f,  Translator<INPUTMSG_KEYDOWN, EvtKeyData>},
  {INPUTMSG_KEYREPEAT,          EVENT_ID_KEYREPEAT,          -1.0f, Translator<INPUTMSG_KEYREPEAT, EvtKeyData>},
  {INPUTMSG_KEYUP,              EVENT_ID_KEYUP,              -1.0f, Translator<INPUTMSG_KEYUP, EvtKeyData>},
  {INPUTMSG_CHAR,               EVENT_ID_CHAR,               -1.0f, Translator<INPUTMSG_CHAR, EvtCharData>},
  {INPUTMSG_IME,                EVENT_ID_IME,                0.0f,  Translator<INPUTMSG_IME, EvtImeData>},
  {INPUTMSG_MOUSEDOWN,          EVENT_ID_MOUSEDOWN,          1.0f,  MouseTranslator<INPUTMSG_MOUSEDOWN>},
  {INPUTMSG_MOUSEUP,            EVENT_ID_MOUSEUP,            -1.0f, MouseTranslator<INPUTMSG_MOUSEUP>},
  {INPUTMSG_MOUSEMOVE,          EVENT_ID_MOUSEMOVE,          1.0f,  MouseTranslator<INPUTMSG_MOUSEMOVE>},
  {INPUTMSG_MOUSEMOVE_RELATIVE, EVENT_ID_MOUSEMOVE_RELATIVE, 1.0f,  MouseTranslator<INPUTMSG_MOUSEMOVE_RELATIVE>},
  {INPUTMSG_MOUSEMODE_CHANGED,  EVENT_ID_MOUSEMODE_CHANGED,  -1.0f, MouseTranslator<INPUTMSG_MOUSEMODE_CHANGED>},
  {INPUTMSG_MOUSEWHEEL,         EVENT_ID_MOUSEWHEEL,         -1.0f, MouseTranslator<INPUTMSG_MOUSEWHEEL>},
  {INPUTMSG_SIZE,               EVENT_ID_SIZE,               0.0f,  Translator<INPUTMSG_SIZE, EvtSizeData>},
  {INPUTMSG_FOCUS,              EVENT_ID_FOCUS,              0.0f,  Translator<INPUTMSG_FOCUS, EvtFocusData>},
};

const INPUTMSGDESC* FindDesc(uint32_t messageId) {
  for (const INPUTMSGDESC& d : s_inputMessages)
    if (d.messageId == messageId)
      return &d;
  return nullptr;
}

CInputObserver* s_instance = nullptr;

void UnregisterTranslator(const INPUTMSGDESC* d, CInputObserver* observer) {
  // All three flags are needed: without the id flag every event id would be searched, and without
  // the others foreign handlers of this event would go too.
  EventUnregisterEx(d->eventId, d->translator, observer,
                    EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER | EVENT_UNREGISTER_PARAM);
}

// A listener that unsubscribed during this dispatch left its record until the dispatch ended:
// with nobody left, the handler goes now, or a new subscriber would register a second one.
void Post(uint32_t messageId, CObserverMsg* msg, void* param) {
  CInputObserver* observer = static_cast<CInputObserver*>(param);
  // A listener may drop the last outside reference during Notify; this one keeps the observer
  // alive for the check below.
  observer->AddRef();
  observer->Notify(msg);
  // In a nested dispatch of the same id the outer one still holds the record, so the unregistering
  // is left to the outer Post.
  if (!observer->IsObserved(messageId))
    UnregisterTranslator(FindDesc(messageId), observer);
  observer->Release();
}

}  // namespace

CInputObserver* CInputObserver::Get() {
  if (!s_instance)
    s_instance = new CInputObserver;
  return s_instance;
}

void CInputObserver::ReleaseInstance() {
  CInputObserver* instance = s_instance;
  s_instance = nullptr;
  if (instance)
    instance->Release();
}

CInputObserver::~CInputObserver() {
  // The translators carry this object's address as their parameter, so they go first; the base
  // destructor clears the records that IsObserved reads here.
  for (const INPUTMSGDESC& d : s_inputMessages)
    if (IsObserved(d.messageId))
      UnregisterTranslator(&d, this);
  if (s_instance == this)
    s_instance = nullptr;
}

bool CInputObserver::Subscribe(uint32_t messageId, CObserverListener* listener) {
  YPARAMCHECK(listener, "listener");
  const INPUTMSGDESC* d = FindDesc(messageId);
  if (!d)
    return false;
  // Tested before AddDispatch creates the record: the first listener registers the handler and
  // later ones share it.
  if (!IsObserved(messageId))
    EventRegisterEx(d->eventId, d->translator, this, d->priority);
  AddDispatch(messageId, messageId, listener);
  return true;
}

bool CInputObserver::Unsubscribe(uint32_t messageId, CObserverListener* listener) {
  const INPUTMSGDESC* d = FindDesc(messageId);
  if (!d)
    return false;
  RemoveDispatch(messageId, listener);
  // During a dispatch of this id the record still exists, even with no listener left, and Post
  // unregisters later.
  if (!IsObserved(messageId))
    UnregisterTranslator(d, this);
  return true;
}

void CInputObserver::SetMouseMode(uint32_t mode, uint32_t buttonMask) {
  EventSetMouseMode(mode, buttonMask);
}

// The interface's sends recorded for a test (RecordSentMessage): Start installs the recorder as
// the game interface's Send and keeps the one installed before; Stop puts that one back.
#pragma once

#include "tests/Source/Object/SentMessages.h"

#include "Ui/GameUIHooks.h"

class RecordedSends {
public:
  void Start() {
    m_send            = GameUIHooks().Send;
    GAMEUIHOOKS hooks = {};
    hooks.Send        = unittest::RecordSentMessage;
    GameUISetHooks(&hooks);
  }
  void Stop() {
    GAMEUIHOOKS hooks = {};
    hooks.Send        = m_send;
    GameUISetHooks(&hooks);
  }

private:
  void (*m_send)(CDataStore*) = nullptr;
};

// The object manager's services for tests of the units and players: every message sent is kept
// (its id and the bytes behind it), every handler installed is kept by id, a removed one is null.
#pragma once

#include "Base/CDataStore.h"
#include "ObjectMgrClient/ObjMgrServices.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace unittest {

struct SENTMSG {
  uint32_t             id;
  std::vector<uint8_t> body;
};
inline std::vector<SENTMSG>                                s_sentMessages;
inline std::vector<std::pair<uint32_t, MESSAGE_HANDLER>> s_installedHandlers;

inline void RecordSentMessage(CDataStore* msg) {
  const void* data;
  uint32_t    size, alloc;
  msg->GetBufferParams(&data, &size, &alloc);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  SENTMSG        sent{0, {}};
  if (size >= 4)
    memcpy(&sent.id, bytes, 4), sent.body.assign(bytes + 4, bytes + size);
  s_sentMessages.push_back(sent);
}

inline const OBJMGRSERVICES& RecordingServices() {
  static const OBJMGRSERVICES s_services = {
      RecordSentMessage,
      [](uint32_t id, MESSAGE_HANDLER handler, void*) { s_installedHandlers.push_back({id, handler}); },
      [](uint32_t id) {
        for (auto& h : s_installedHandlers)
          if (h.first == id)
            h.second = nullptr;
      }};
  return s_services;
}

// The handler installed last for the id, null when none.
inline MESSAGE_HANDLER InstalledHandler(uint32_t id) {
  MESSAGE_HANDLER found = nullptr;
  for (const auto& h : s_installedHandlers)
    if (h.first == id)
      found = h.second;
  return found;
}

}  // namespace unittest

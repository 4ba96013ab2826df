// GameObjectStats_C: the server's description of one game-object entry.
#pragma once

#include "Object/NameForms.h"

#include <cstdint>

class CDataStore;

constexpr uint32_t GAMEOBJECTSTATS_DATA = 10;

struct GameObjectStats_C {
  static constexpr uint32_t FILE_RECORD_SIZE = 64;
  static constexpr uint32_t FILE_VERSION     = 1;

                        GameObjectStats_C()                    : m_type(0), m_displayId(0), m_data() {}

  bool                  Read (CDataStore* store);      // false (unchanged) when the store fails
  void                  Write(CDataStore* store) const;
  const char*           GetName() const                        { return m_names.Get(0); }

  int32_t               m_type;                        // GAMEOBJECT_TYPE, 0..18 when known
  int32_t               m_displayId;
  CNameForms            m_names;
  int32_t               m_data[GAMEOBJECTSTATS_DATA];  // by the type's property list
};

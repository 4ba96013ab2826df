// Units and players: not built yet. The declarations are the owner's; the fields stand in for
// the unit's update fields that the owner reads from its field block.
#pragma once

#include "Standins/ObjectMgrClientStandin.h"

#include <cstdint>

constexpr uint32_t UNIT_AURA_SLOTS = 56;

class CGUnit_C : public CGObject_C {
public:
  // Display name of the unit.
  const char*           GetName();

  char                  m_name[64]     = {};
  uint8_t               m_level        = 0;
  uint8_t               m_race         = 0;
  uint8_t               m_class        = 0;
  uint8_t               m_sex          = 0;
  float                 m_position[3]  = {};
  float                 m_facing       = 0;
  uint64_t              m_target       = 0;
  uint32_t              m_auras[UNIT_AURA_SLOTS] = {};
};

class CGPlayer_C : public CGUnit_C {
public:
  // The map id the player is on.
  uint32_t              GetMapID();

  uint32_t              m_mapId        = 0;
  uint32_t              m_zoneId       = 0;   // area ids of the zone and subzone (0 none)
  uint32_t              m_subZoneId    = 0;
};

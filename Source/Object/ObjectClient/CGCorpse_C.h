// CGCorpse_C: a dead player's body (type 7), dressed like the player from the corpse's fields,
// lying where its create record puts it, drowned or in its death pose.
#pragma once

#include "Common/ComponentCore/CharGeoset.h"
#include "Common/ComponentCore/TexComponent.h"
#include "Object/ObjectClient/CGObject_C.h"

#include <cstdint>

// Fields of a corpse's block (indices in the whole block).
constexpr uint32_t CORPSE_FIELD_OWNER      = CGObjectData_Fields + 0;
constexpr uint32_t CORPSE_FIELD_FACING     = CGObjectData_Fields + 2;
constexpr uint32_t CORPSE_FIELD_POS_X      = CGObjectData_Fields + 3;
constexpr uint32_t CORPSE_FIELD_DISPLAY_ID = CGObjectData_Fields + 6;
constexpr uint32_t CORPSE_FIELD_ITEM       = CGObjectData_Fields + 7;    // 19 words
constexpr uint32_t CORPSE_FIELD_BYTES_1    = CGObjectData_Fields + 26;   // bytes 1-3: race, sex, skin
constexpr uint32_t CORPSE_FIELD_BYTES_2    = CGObjectData_Fields + 27;   // face, hair style, hair colour, facial hair
constexpr uint32_t CORPSE_FIELD_GUILD      = CGObjectData_Fields + 28;
constexpr uint32_t CORPSE_ITEM_SLOTS       = 19;
constexpr uint32_t CORPSE_ANIM_DEATH       = 1;
constexpr uint32_t CORPSE_ANIM_DROWNED     = 132;
constexpr float    CORPSE_DROWN_DEPTH      = 0.6666667f;
constexpr uint32_t MSG_CORPSE_RIGHT_CLICK  = 451;

// The drowned corpse's sequence callback record: its GUID.
struct CORPSEANIMDATA {
  uint64_t          guid;
};

struct CGCorpseData {
  uint32_t          words[30];
};
static_assert(sizeof(CGCorpseData) == CGCorpseData_Fields * 4);

class CGCorpse_C : public CGObject_C {
public:
                        CGCorpse_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create);
                        ~CGCorpse_C() override;
  void                  SetFieldPointers(uint32_t* fieldBlock);
  void                  PostInit(const CClientObjCreate& create);

  void                  Disable(int shutdown) override;
  void                  Reenable() override;
  void                  GetPosition(NQuillan::C3Vector* out) override;
  NQuillan::C3Vector*   CopyPosition(NQuillan::C3Vector* out) override;
  float                 GetFacing() override;
  const char*           GetModelFileName() override;
  int                   UpdateVisibility(uint32_t inView) override;
  int                   CanInteract() override { return 1; }
  void                  OnLeftClick() override {}
  void                  OnRightClick() override;

  uint32_t              Race() const       { return (m_data[CORPSE_FIELD_BYTES_1] >> 8) & 0xFF; }
  uint32_t              Sex() const        { return (m_data[CORPSE_FIELD_BYTES_1] >> 16) & 0xFF; }
  uint32_t              Skin() const       { return m_data[CORPSE_FIELD_BYTES_1] >> 24; }

  CGCorpseData*         m_corpse;
  HCHARGEOSET           m_geosetHandle;
  HTEXCOMPONENT         m_texComponent;
  uint32_t              m_geosetChoice[15];
  CORPSEANIMDATA*       m_drowned;

private:
  bool                  AppearanceIsValid() const;
  void                  BuildAppearance();
  void                  Dress();
  void                  PlayDeathPose();
  void                  Composite();
};

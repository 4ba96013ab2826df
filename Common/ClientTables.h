// ClientTables: the rows of the client's game tables that the shared character code reads: the
// races, the customisation tables the choices are built from, the helmets' geoset visibility and
// the art of an item display. The shared code never sees the client's tables: the client installs
// these readers once its tables are loaded (ClientDBInitialize) and removes them before it frees
// them. Without readers every table reads empty, as an unloaded table does. Main thread only.
#pragma once

#include <cstdint>

// The client's item display record: callers of the shared code pass it on, the readers read it.
struct ItemDisplayInfoRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t CLIENTTABLES_HELMET_RACES   = 32;   // flag words by race of a helmet record
constexpr uint32_t CLIENTTABLES_ITEM_TEXTURES  = 8;
constexpr uint32_t CLIENTTABLES_ITEM_GEOSETS   = 4;

// ---- rows ------------------------------------------------------------------------------------
// The members carry the column names of the client's records.
struct CLIENTRACEROW {                        // ChrRaces.dbc
  int32_t     m_Flags;
  const char* m_ClientPrefix;
};

struct CLIENTTEXTUREVARIATIONROW {            // CharTextureVariationsV2.dbc
  int32_t     m_RaceID;
  int32_t     m_SexID;
  int32_t     m_SectionID;
  int32_t     m_VariationID;
  int32_t     m_ColorIndex;
  int32_t     m_IsNPC;
  const char* m_TextureName;
};

struct CLIENTHAIRGEOSETROW {                  // CharHairGeosets.dbc
  int32_t     m_RaceID;
  int32_t     m_SexID;
  int32_t     m_VariationID;
  int32_t     m_GeosetID;
  int32_t     m_Flags;
};

struct CLIENTVARIATIONROW {                   // CharVariations.dbc
  int32_t     m_RaceID;
  int32_t     m_SexID;
  int32_t     m_TextureHoldLayer[4];
};

struct CLIENTFACIALHAIRROW {                  // CharacterFacialHairStyles.dbc
  int32_t     m_RaceID;
  int32_t     m_SexID;
  int32_t     m_VariationID;
  int32_t     m_Geoset[3];
};

struct CLIENTHELMETVISROW {                   // HelmetGeosetVisData.dbc
  int32_t     m_DefaultFlags[CLIENTTABLES_HELMET_RACES];
  int32_t     m_PreferredFlags[CLIENTTABLES_HELMET_RACES];
};

struct CLIENTITEMDISPLAYROW {                 // ItemDisplayInfo.dbc
  const char* m_Texture[CLIENTTABLES_ITEM_TEXTURES];
  int32_t     m_GeosetGroup[CLIENTTABLES_ITEM_GEOSETS];
  int32_t     m_Flags;
  int32_t     m_HelmetGeosetVisID;
};

// ---- readers ---------------------------------------------------------------------------------
// Row readers fill *row and answer true, or answer false for an id without a record or an index
// at or past the count. Rows by index come in file order.
struct CLIENTTABLES {
  int32_t (*RaceMaxID)           ();   // -1 without races
  bool    (*Race)                (int32_t id, CLIENTRACEROW* row);
  int32_t (*NumTextureVariations)();
  bool    (*TextureVariation)    (int32_t index, CLIENTTEXTUREVARIATIONROW* row);
  int32_t (*NumHairGeosets)      ();
  bool    (*HairGeoset)          (int32_t index, CLIENTHAIRGEOSETROW* row);
  int32_t (*NumVariations)       ();
  bool    (*Variation)           (int32_t index, CLIENTVARIATIONROW* row);
  int32_t (*NumFacialHairStyles) ();
  bool    (*FacialHairStyle)     (int32_t index, CLIENTFACIALHAIRROW* row);
  bool    (*HelmetGeosetVis)     (int32_t id, CLIENTHELMETVISROW* row);
  // The record is one of the client's own; never null.
  void    (*ItemDisplay)         (const ItemDisplayInfoRec* rec, CLIENTITEMDISPLAYROW* row);
};

// ---- interface -------------------------------------------------------------------------------
// Null removes the readers; the table must outlive its use.
void                       ClientTablesInstall(const CLIENTTABLES* tables);

// Written by ClientTablesInstall alone, never null; read inline.
extern const CLIENTTABLES* g_clientTables;

// The installed readers, or readers of empty tables (and of an item display without art).
inline const CLIENTTABLES& ClientTables() { return *g_clientTables; }

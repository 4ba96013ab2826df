// TexComponent: a character's skin texture composited from many small images. Ten fixed
// sections of the 256 x 256 skin each hold four layers of four priorities of pieces (the base
// skin, face, hair, underwear and the worn items); a section whose pieces change is redrawn into
// one shared destination mip chain and uploaded at once through the skin's texel callback.
// Main thread only.
#pragma once

#include "Common/CompDecorationCore/CompDecoration.h"
#include "Common/TextureCacheCore/TextureCache.h"
#include "Services/Texture.h"

#include <cstdint>

class CStatus;
struct ItemDisplayInfoRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NUM_TEXLAYERS             = 4;
constexpr uint32_t NUM_LAYERPRIORITIES       = 4;
constexpr uint32_t INDEX_NUMSLOTS            = 27;     // inventory types
constexpr uint32_t TEXCOMPONENT_SIZE         = 256;
constexpr uint32_t TEXCOMPONENT_LEVELS       = 9;
constexpr uint32_t TEXCOMPONENT_CACHE_BUDGET = 0x2000000;
constexpr uint32_t TEXCOMPONENT_ALL_SECTIONS = (1u << NUM_TEXCOMPONENT_SECTIONS) - 1;

// CTexturePiece::m_flags
constexpr uint32_t PIECE_HELD_BY_ITEM        = 0x1;
constexpr uint32_t PIECE_HELD_BY_RACE        = 0x2;
constexpr uint32_t PIECE_UNDERWEAR_HIDDEN    = 0x4;

// CTexComponent::m_options
constexpr uint32_t TEXCOMPONENT_REPLACE_SILENTLY = 0x1;
constexpr uint32_t TEXCOMPONENT_TABARD_ONLY      = 0x2;

enum { TABARD_BACKGROUND, TABARD_EMBLEM_STYLE, TABARD_EMBLEM_COLOR, TABARD_BORDER_STYLE, TABARD_BORDER_COLOR,
       NUM_TABARD_VALUES };

// ---- types -----------------------------------------------------------------------------------
struct TEXCOMPONENTRECT { uint32_t x, y, width, height; };

class CTexturePiece {
public:
  bool                Drawable() const { return m_image && !m_flags && m_info.width; }
  bool                Opaque() const   { return m_info.opaque || m_info.alphaMode == 0; }

  TEXTUREINFO         m_info  = {0, 0, 0, 0, 1, 0};
  HMIPPEDTEXTURE      m_image = nullptr;
  uint32_t            m_flags = 0;
  char                m_name[TEXTURE_NAME_CHARS] = "";

  static TEXTUREINFO  m_destTextureInfo;
};

class CTexComponent : public CHandleObject {
public:
                      ~CTexComponent() override;

  CTexturePiece       m_pieces[NUM_TEXCOMPONENT_SECTIONS][NUM_TEXLAYERS][NUM_LAYERPRIORITIES];
  uint32_t            m_dirty       = 0;         // bit n: section n must be redrawn
  HTEXTURE            m_base        = nullptr;
  uint32_t            m_options     = 0;
  int32_t             m_tabard[NUM_TABARD_VALUES] = {-1, -1, -1, -1, -1};
  char                m_faceUpper[TEXTURE_NAME_CHARS] = "";
  char                m_faceLower[TEXTURE_NAME_CHARS] = "";
  uint32_t            m_underwearHideCounts[2] = {0, 0};
  int                 m_uploading   = 0;         // our own upload: the texel source composites nothing
};

typedef CTexComponent* HTEXCOMPONENT;

// ---- module life -----------------------------------------------------------------------------
// The shared texture cache and destination chain.
void          ComponentCoreInitialize ();
void          ComponentCoreDestroy    ();
HTEXTURECACHE ComponentCoreGetCache   ();

// ---- components ------------------------------------------------------------------------------
const TEXCOMPONENTRECT& TexComponentSectionRect(uint32_t section);

HTEXCOMPONENT TexComponentCreate      (HTEXTURE baseTexture, uint32_t race, uint32_t sex, uint32_t skinColor,
                                       int npc, int replaceSilently);
void          TexComponentAddItem     (CStatus* status, uint32_t sex, HTEXCOMPONENT component,
                                       const ItemDisplayInfoRec* displayRec, uint32_t inventoryType,
                                       int refuseOccupied);
void          TexComponentRemoveItem  (HTEXCOMPONENT component, const ItemDisplayInfoRec* displayRec,
                                       uint32_t inventoryType);
void          TexComponentSetHeadTextures(HTEXCOMPONENT component, const char* upper, const char* lower,
                                          uint32_t layer);
void          TexComponentClearLayers (HTEXCOMPONENT component, const uint32_t* sections, const uint32_t* startLayers,
                                       uint32_t count);
void          TexComponentReleaseHolds(HTEXCOMPONENT component);
void          TexComponentHoldPiece   (HTEXCOMPONENT component, uint32_t inventoryType, uint32_t section);
void          TexComponentReleasePiece(HTEXCOMPONENT component, uint32_t inventoryType, uint32_t section);
// Composites and uploads the dirty sections; with load, loads their images first. 0 for none.
int           TexComponentUpdate      (CStatus* status, HTEXCOMPONENT component, int load);
int           TexComponentIsLoaded    (HTEXCOMPONENT component, int wait);

// ---- tabards ---------------------------------------------------------------------------------
int           ComponentSetTabard      (HTEXCOMPONENT component, int32_t background, int32_t emblemStyle,
                                       int32_t emblemColor, int32_t borderStyle, int32_t borderColor);
void          ComponentSetTabardOnly  (HTEXCOMPONENT component);
void          ComponentAddTabardItem  (uint32_t sex, HTEXCOMPONENT component, const ItemDisplayInfoRec* displayRec,
                                       uint32_t inventoryType);
HTEXCOMPONENT ComponentCopy           (HTEXCOMPONENT destination, HTEXCOMPONENT source);

// ---- compositing (also the texel source's) ---------------------------------------------------
// The shared destination chain: TEXCOMPONENT_LEVELS levels of 32-bit ARGB.
void* const*  TexComponentDestination ();
void          TexComponentComposite   (HTEXCOMPONENT component, uint32_t section, int deviceUpdate);
void          TexComponentTexelSource (EGxTexCommand command, uint32_t width, uint32_t height, uint32_t face,
                                       uint32_t level, void* userArg, uint32_t* texelStrideInBytes,
                                       const void** texels);
// Draws one image chain at (x, y) of level 0 by the piece's mode, clipped to the destination.
void          TexComponentDrawImage   (const TEXTUREINFO& info, void* const* levels, int32_t x, int32_t y);

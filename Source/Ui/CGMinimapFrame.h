// CGMinimapFrame: the frame type "Minimap", a north-up circular map around the active player: the
// terrain tiles outdoors or a rendered floor plan indoors, point-of-interest icons, blips of
// tracked objects, pets and party members, rim arrows for distant points and members, and the
// player's arrow. It shows a tooltip for what the mouse hovers and sends and receives pings.
// Every minimap shares one set of static drawing state (the interface has one). The code sits in
// Source/Ui/WorldFrame; the modules below reach it through WorldFrameHooks. Main thread only.
#pragma once

#include "Frame/CSimpleFrame.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "Ui/MinimapData.h"

#include <cstdint>
#include <vector>

class CGObject_C;
class CSimpleFontString;
class CSimpleModel;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t MINIMAP_LANDMARK_MODELS = 3;
constexpr uint32_t MINIMAP_BLIP_LISTS      = 4;       // game objects, units, own pets, party members
constexpr uint32_t MINIMAP_ICONS           = 16;
constexpr float    MINIMAP_DIAMETER        = 0.108f;  // interface units at scale 1
constexpr float    MINIMAP_POI_HALFSIZE    = 0.00625f;
constexpr float    MINIMAP_BLIP_HALFSIZE   = 0.003125f;
constexpr uint32_t MINIMAP_BLIP_REFRESH_MS = 999;
constexpr uint32_t MINIMAP_RENDERTARGET    = 256;
constexpr uint32_t MSG_MINIMAP_PING        = 454;
constexpr uint32_t EVENT_MINIMAP_PING      = 337;

enum MINIMAPBLIPLIST : uint32_t {
  MINIMAPBLIP_GAMEOBJECTS = 0,
  MINIMAPBLIP_UNITS       = 1,
  MINIMAPBLIP_PETS        = 2,
  MINIMAPBLIP_PARTY       = 3,
};

// ---- types -----------------------------------------------------------------------------------------
struct POIINFO {
  uint32_t            icon;           // 0..15 are drawn
  NQuillan::C3Vector  corners[4];
  NQuillan::C2Vector  center;         // from the frame's lower-left corner, for hovering
  const char*         name;
};

struct OBJINFO {
  uint64_t            guid;
  float               x;              // from the frame's lower-left corner
  float               y;
};

// What the blip rule is given for one rebuild.
struct MINIMAPBLIPCONTEXT {
  uint64_t            player;
  CGObject_C*         playerObject;   // the active player's, null without one
  NQuillan::C3Vector  position;
  float               radius;         // world units
  float               scale;          // the frame's
  std::vector<OBJINFO>* lists;        // MINIMAP_BLIP_LISTS of them
};

// ---- CGMinimapFrame ---------------------------------------------------------------------------------
class CGMinimapFrame : public CSimpleFrame {
public:
  explicit                CGMinimapFrame(CSimpleFrame* parent);
                          ~CGMinimapFrame() override;

  // ---- the frame's operations ----------------------------------------------------------------------
  const FrameScript_Class* GetScriptClass() override;
  bool                    LoadXML(const XMLNode* node, CStatus* status) override;
  void                    OnFrameUpdate(float elapsedSec) override;
  bool                    OnFrameMouseMove(const CSimpleMouseEvent& event) override;
  void                    RenderDrawLayer(CRenderBatch* batch, uint32_t layer) override;
  void                    OnLeave() override;

  // ---- the unit ------------------------------------------------------------------------------------
  static CSimpleFrame*    Create(CSimpleFrame* parent);
  static void             Initialize(uint32_t mapId);
  static void             Shutdown();
  static bool             IsInitialized();
  static void             RegisterScriptMethods();
  static void             UnregisterScriptMethods();
  static const FrameScript_Method* GetScriptMethods(uint32_t* count);
  // A ping arrived at a world point (message 454, or the local one).
  static void             OnMinimapPing(uint64_t guid, float x, float y);
  // The last ping's world point.
  static NQuillan::C2Vector GetPingPosition();

  // ---- projection and blips ------------------------------------------------------------------------
  // A world point relative to the frame's lower-left corner (world +x up, +y left).
  static NQuillan::C2Vector Project(float wx, float wy, const NQuillan::C3Vector& player, float radius,
                                    float scale);
  // The blip rule for one visible object (OBJENUMPROC shape; param is a MINIMAPBLIPCONTEXT).
  static int              AddBlip(void* param, uint64_t guid);
  static std::vector<OBJINFO>& GetBlips(uint32_t list);
  static std::vector<POIINFO>& GetPOIs();
  static MinimapPartyInfo* GetPartyInfo();          // MINIMAP_NUM_BLIPS records

  // What the mouse at (mx, my) hovers, first hit in the order points of interest, blips, landmark
  // arrows, party arrows; false for nothing.
  bool                    HoverText(float mx, float my, const char** text);

  // ---- terrain -------------------------------------------------------------------------------------
  // The outdoor tint from the day/night light colours a and b.
  static NQuillan::CImVector TintColor(NQuillan::CImVector a, NQuillan::CImVector b);
  static void             ClipQuads(const NQuillan::C2Vector& center, float radius, float scale);
  static void             ClipQuad(uint32_t index, const NQuillan::C2Vector& center, float radius, float scale);
  // rect and quadrant: minx, miny, maxx, maxy. A bound missed by at most 1e-5 is clamped; further off
  // the assertion reports and no geometry is built (false).
  static bool             BuildQuadGeometry(MinimapQuadData* quad, const float rect[4], const float quadrant[4],
                                            NQuillan::C2Vector center, float radius, float scale);
  // The valid indoor quads by height ascending, the later of equals first; null-terminated by next.
  static MinimapQuadData* SortIndoorQuads();
  static MinimapQuadData* GetQuads();               // MAX_QUADDATA records
  static MinimapIndoorState* GetIndoorState();
  // The indoor picture into the render target (its fill callback's work).
  static void             RenderIndoorTarget();
  // The terrain step of the draw: the tint, then the indoor picture or the visible outdoor quads,
  // with the frame's projection and the minimap's render states set.
  static void             DrawTerrain();
  static void             DrawIndoorPicture(CGxTex* mask);
  // The icons of 0..15 at their stored centres, then the blips, list by list.
  static void             DrawPOIIcons();
  static void             DrawBlips();
  static void             CreateRenderTarget();
  static void             DestroyRenderTarget();
  static HTEXTURE         MaskTexture();

  // ---- data ----------------------------------------------------------------------------------------
  CSimpleFrame*           m_tooltip;
  CSimpleFontString*      m_tooltipText;
  CSimpleModel*           m_landmarkModels[MINIMAP_LANDMARK_MODELS];
  CSimpleModel*           m_partyModels[MINIMAP_NUM_BLIPS];
  CSimpleModel*           m_playerModel;
  float                   m_playerFacing;
  uint32_t                m_lastBlipRefresh;   // tick ms, 0 = never
  bool                    m_playerPlaced;

private:
  static void             RenderMinimap(void* param);
  void                    Render();

  void                    DrawPOIs(const NQuillan::C3Vector& player, float radius, float scale);
  void                    PlaceRimModels(bool indoors, float scale);
  void                    RebuildBlips(CGObject_C* player, const NQuillan::C3Vector& position, float radius,
                                       float scale);
  void                    PlacePlayerModel();
  void                    HideModel(CSimpleModel* model, int32_t index, int32_t* hovered);
  void                    ShowTooltip(const char* text, float mx, float my);
  void                    HideTooltip();
};

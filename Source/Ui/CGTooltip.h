// CGTooltip: the game's own tooltip frame (the "GameTooltip" frame type). Its layout supplies a
// column of left and right font strings ("%sTextLeft%d", "%sTextRight%d") and an optional status
// bar ("%sStatusBar"); the class fills those lines from game data (units, game objects, corpses,
// items, spells, buffs), anchors itself to an owner frame or the cursor, sizes itself to its text,
// fades out on request and keeps a shown unit's health current. Scripts drive it through 26
// methods.
//
// The class's code reads the objects, caches and spells and so lives in the world frame's module
// (Source/Ui/WorldFrame); the modules below that one (the interface root, the objects) reach the
// one tooltip named "GameTooltip" through TooltipHooks(), which that module installs at start-up.
// Main thread only.
#pragma once

#include "Frame/CSimpleFrame.h"
#include "Quillan/CImVector.h"

#include "stpl.h"

#include <cstdint>

class CDataStore;
class CGObject_C;
class CGUnit_C;
class CSimpleFontString;
class CSimpleStatusBar;

// ---- constants -------------------------------------------------------------------------------
// SetOwner's anchor types; the script names are "ANCHOR_LEFT" .. "ANCHOR_NONE" in this order.
enum TOOLTIP_ANCHOR : int32_t {
  TOOLTIP_ANCHOR_LEFT        = 0,   // BOTTOMRIGHT -> owner TOPLEFT, (0, offset); also any unknown name
  TOOLTIP_ANCHOR_RIGHT       = 1,   // BOTTOMLEFT  -> owner TOPRIGHT
  TOOLTIP_ANCHOR_BOTTOMLEFT  = 2,   // TOPRIGHT    -> owner BOTTOMLEFT
  TOOLTIP_ANCHOR_BOTTOMRIGHT = 3,   // TOPLEFT     -> owner BOTTOMRIGHT
  TOOLTIP_ANCHOR_FIXED       = 4,   // BOTTOMRIGHT -> "UIParent" BOTTOMRIGHT, (-0.01, 0.05)
  TOOLTIP_ANCHOR_CURSOR      = 5,   // BOTTOM -> "UIParent" BOTTOMLEFT at the cursor, every frame
  TOOLTIP_ANCHOR_NONE        = 6,   // points left as they are
  TOOLTIP_ANCHOR_COUNT
};

constexpr uint32_t TOOLTIP_QUALITY_COUNT      = 7;        // item qualities 0..6
constexpr uint32_t TOOLTIP_DEBUG_LINE_BYTES   = 128;      // one string of message 47
constexpr float    TOOLTIP_DOUBLE_LINE_GAP    = 0.03f;    // between a left and a right text
constexpr float    TOOLTIP_WRAP_WIDTH         = 0.18f;    // a wrapping line's widest
constexpr uint32_t TOOLTIP_WRAP_LINES         = 10;       // a wrapping line's most pieces
constexpr float    TOOLTIP_LINE_SPACING       = 0.002f;
constexpr float    TOOLTIP_BORDER             = 0.016f;   // added to the width and the height
constexpr float    TOOLTIP_TOP_LIMIT          = 0.6f;     // a top above hangs from the screen's top
constexpr float    TOOLTIP_FADE_SECONDS       = 2.0f;     // full alpha for the first second
constexpr uint32_t TOOLTIP_HEALTH_FIELD_BYTES = 64;       // HEALTH, from the unit field base
constexpr uint32_t TOOLTIP_MAXHEALTH_FIELD_BYTES = 84;    // MAXHEALTH, from the unit field base

// The spell pseudo GUID of items made from spell data: low half the spell, high half this
// (TOOLTIP_SPELL_GUID_NEGATIVE for a negative spell identifier).
constexpr uint32_t TOOLTIP_SPELL_GUID_HIGH     = 0xB0000000u;
constexpr uint32_t TOOLTIP_SPELL_GUID_NEGATIVE = 0xFFFFFFFFu;

// ---- types -----------------------------------------------------------------------------------
// What an item build knows of an item that is not an object in view: its enchantments, its
// remaining cooldown, a proposed enchantment spell and its creator. The slots are 32-bit words
// 0..13 in this order.
struct TOOLTIPITEMEXTRA {
  uint32_t enchantment[5];          // slots 0..4; 0 none
  uint32_t unused[5];               // slots 5..9
  uint32_t cooldownLeftMs;          // slot 10; 0 none
  uint32_t proposedEnchantSpell;    // slot 11; 0 none
  uint32_t creatorLow;              // slots 12 and 13: the creator's GUID, 0 none
  uint32_t creatorHigh;
  uint64_t Creator() const          { return (uint64_t)creatorHigh << 32 | creatorLow; }
};
static_assert(sizeof(TOOLTIPITEMEXTRA) == 14 * 4, "fourteen slots");

// ---- CGTooltip -------------------------------------------------------------------------------
class CGTooltip : public CSimpleFrame {
public:
  // The module's colours (ARGB).
  static const NQuillan::CImVector s_defaultColor;        // ff ff d2 00, gold
  static const NQuillan::CImVector s_whiteColor;          // ff ff ff ff
  static const NQuillan::CImVector s_redColor;            // ff ff 20 20
  static const NQuillan::CImVector s_greyColor;           // ff 80 80 80
  static const NQuillan::CImVector s_greenColor;          // ff 00 ff 00
  static const NQuillan::CImVector s_yellowColor;         // ff ff ff 00
  static const NQuillan::CImVector s_brightRedColor;      // ff ff 00 00
  static const NQuillan::CImVector s_gameObjectBackdrop;  // ff 00 2e 5a
  static const NQuillan::CImVector s_qualityColors[TOOLTIP_QUALITY_COUNT];

  // Installs TooltipHooks() and the interface's tooltip row (the method table and the reply 47
  // while an interface is loaded).
  static void             InstallHooks();
  // The "GameTooltip" frame type's create function.
  static CSimpleFrame*    Create(CSimpleFrame* parent);
  // The instance named "GameTooltip", or null (none loaded, or not of this class).
  static CGTooltip*       GetTooltip();
  // The tooltip methods' table and its class (the base frame's methods behind it).
  static void             RegisterScriptMethods();
  static void             UnregisterScriptMethods();
  static const FrameScript_Class* GetTooltipClass();
  // The debug target reply (47), positioned after the id; installed while the interface is
  // loaded. Only the debug target's lines are read, at most the free lines, each string bounded
  // to 128 bytes. 0 for a message cut short or a string past its bound, else 1.
  static int              OnDebugTargetInfo(void* param, uint32_t msgId, uint32_t time, CDataStore* msg);
  static void             InstallMessageHandlers();
  static void             RemoveMessageHandlers();

  // "|cff9d9d9d" .. "|cfff1e38a" for qualities 0..6, "" for any other value.
  static const char*      ItemQualityColorCode(uint32_t quality);
  // The colour of a lock: the skill against the required value (grey, green, yellow, orange),
  // red below it.
  static NQuillan::CImVector LockDifficultyColor(int32_t skill, int32_t required);
  // The pseudo GUID of items made from spell data.
  static uint64_t         SpellPseudoGUID(int32_t spellId);
  // The controller line of a unit ("" for none), at most size - 1 characters.
  static void             GetUnitOwnerText(CGUnit_C* unit, char* buffer, uint32_t size);

  explicit                CGTooltip(CSimpleFrame* parent);
                          ~CGTooltip() override;

  // ---- script part ---------------------------------------------------------------------------
  const FrameScript_Class* GetScriptClass() override;
  int                     GetScriptMethod(lua_State* L, const char* name) override;
  void                    PostLoadXML(const XMLNode* node, CStatus* status) override;   // OnLoad
  void                    OnFrameUpdate(float elapsedSec) override;                     // OnUpdate
  bool                    Hide() override;
  bool                    Show() override;

  // ---- lines ---------------------------------------------------------------------------------
  // Fills the next line; nothing when every line is used or both texts are empty. A right text
  // turns the wrap flag off. Null texts count as empty.
  void                    AddDoubleLine(const char* left, const char* right, const NQuillan::CImVector& leftColor,
                                        const NQuillan::CImVector& rightColor, int wrap);
  void                    AddLine(const char* text, const NQuillan::CImVector& color, int wrap);
  void                    AddDefaultLine(const char* left, const char* right, int wrap);
  // Empties every used line and signals "CLEAR_TOOLTIP"; every builder starts with it.
  void                    ClearLines();
  // The first line's left text followed by text, then UpdateLayout; nothing without a line.
  void                    AppendText(const char* text);
  uint32_t                NumLines() const             { return m_linesUsed; }
  uint32_t                LineCapacity() const         { return m_lineCapacity; }
  // The line's left or right font string; null past the capacity.
  CSimpleFontString*      GetLeftString(uint32_t line) const;
  CSimpleFontString*      GetRightString(uint32_t line) const;

  // ---- layout, showing, anchoring --------------------------------------------------------------
  // Ends every build: the frame is wanted visible, then Show.
  void                    ShowBuilt();
  // Padding in interface units (the script gives 1024-wide screen units).
  void                    SetPadding(float padding)    { m_padding = padding; }
  void                    UpdateLayout();
  // Starts the fade (2 s, full for the first); a cursor-anchored tooltip hides at once.
  void                    FadeOut();
  // Drops the shown unit and the pending item query; with an owner stores the anchor, sets the
  // anchor's points (ANCHOR_NONE keeps them) and empties the lines. anchorType 0..6.
  void                    SetOwner(CSimpleFrame* owner, int32_t anchorType, float offset);
  CSimpleFrame*           GetOwner() const;
  bool                    IsOwned(const CSimpleFrame* frame) const;

  // ---- builders: 1 when a line that changes with time was shown (refresh every second) ----------
  int                     SetUnit(uint64_t guid);        // always 0
  int                     SetGameObject(uint64_t guid);
  int                     SetCorpse(uint64_t guid);
  // An item by identifier: queryGUID is the identity sent with the item query (the item, the
  // loot object, the quest giver, the merchant, a spell's pseudo GUID); itemGUID the item object
  // in view or 0; flag is only remembered for rebuilds; extra may be null.
  int                     SetItem(uint32_t itemId, uint64_t queryGUID, uint64_t itemGUID, int nameOnly, int flag,
                                  const TOOLTIPITEMEXTRA* extra);
  int                     SetSpell(uint32_t spellId, int isAction, uint32_t cooldownLeftMs, int isPet);
  // flags: bit (3 - i) set shows effect i's text in white, else grey.
  int                     SetBuff(uint32_t spellId, uint32_t auraFlags);
  // The action button's content (slot 0..); 1 when a line that changes with time was shown.
  int                     SetAction(uint32_t slot);
  // A trainer's service spell: a recipe's created item, the spell it teaches, or itself.
  int                     SetTrainerService(int32_t spellId);

  uint64_t                GetUnitGUID() const          { return m_unitGUID; }
  uint64_t                GetDebugTarget() const       { return m_debugTargetGUID; }
  void                    SetDebugTarget(uint64_t guid) { m_debugTargetGUID = guid; }
  uint64_t                GetItemGUID() const          { return (uint64_t)m_itemGUIDHigh << 32 | m_itemGUIDLow; }
  uint32_t                GetItemEntry() const         { return m_itemEntry; }
  int32_t                 GetAnchorType() const        { return m_anchorType; }
  bool                    IsFading() const             { return m_fading; }
  float                   GetFadeTimeLeft() const      { return m_fadeTimeLeft; }
  CSimpleStatusBar*       GetStatusBar() const         { return m_statusBar; }

  // ---- data, in the class's order --------------------------------------------------------------
  CLayoutFrame*           m_owner;            // the owner frame's layout part; null none
  int32_t                 m_anchorType;       // TOOLTIP_ANCHOR
  uint32_t                m_linesUsed;
  uint32_t                m_lineCapacity;     // pairs found at load
  TYGrowableArray<CSimpleFontString*> m_leftStrings;
  TYGrowableArray<CSimpleFontString*> m_rightStrings;
  TYGrowableArray<int>    m_wrapFlags;        // 1: the left text may wrap
  CSimpleStatusBar*       m_statusBar;        // "%sStatusBar", or null
  uint64_t                m_unitGUID;
  uint64_t                m_gameObjectGUID;
  uint64_t                m_debugTargetGUID;  // the object whose debug lines (47) are awaited
  uint32_t                m_itemGUIDLow;
  uint32_t                m_itemGUIDHigh;
  uint64_t                m_corpseGUID;
  uint32_t                m_itemEntry;
  int32_t                 m_fading;
  float                   m_fadeTimeLeft;     // seconds
  float                   m_padding;          // interface units

  // ---- the item and spell builders' state, remembered for the rebuilds of query replies ---------
  static int32_t          s_itemNameOnly;
  static int32_t          s_itemFlag;
  static uint32_t         s_spellId;          // the last spell build
  static int32_t          s_spellPending;     // item, creature and game-object queries awaited; >= 0
  // Set by the item build while its item query waits: withdraws that query's callback (SetOwner).
  static void             (*s_cancelItemQuery)(CGTooltip* tooltip);

private:
  int32_t                 m_pendingLockItem;     // the item a game object's lock waits for, 0 none
  uint64_t                m_pendingCorpseOwner;  // the name a corpse waits for, 0 none
  void                    CancelPendingQueries();
  void                    WatchUnitHealth(bool on);
  void                    AddGUIDLine(uint64_t guid);
  void                    AddUnitDebugLines(CGUnit_C* unit, uint64_t guid);
  void                    SendDebugRequest(uint64_t guid);
  void                    PlaceAtCursor();
  // Replies to the cache queries of the unit, game-object and corpse builders.
  static void             OnGameObjectItemReply(uint32_t key, const uint64_t* guid, void* param, bool found);
  static void             OnCorpseNameReply(uint32_t key, const uint64_t* guid, void* param, bool found);
};

// ---- the way of the lower modules to the tooltip ---------------------------------------------
// The world frame's module installs these (WorldFrameInstallHooks); until then each does nothing
// and GetUnitOwnerText answers "".
struct TOOLTIPHOOKS {
  CSimpleFrame* (*Create)          (CSimpleFrame* parent);            // the "GameTooltip" frame type
  void          (*SetOwner)        (CSimpleFrame* owner, int32_t anchorType);
  void          (*FadeOut)         ();
  int           (*SetItemObject)   (uint64_t guid);                  // an item object in view
  int           (*SetGameObject)   (uint64_t guid);
  int           (*SetCorpse)       (uint64_t guid);
  void          (*GetUnitOwnerText)(CGUnit_C* unit, char* buffer, uint32_t size);
  // The unit's name changed: a tooltip showing it is filled again.
  void          (*RefreshUnit)     (uint64_t guid);
};

// The non-null members replace the installed ones; null restores every default.
void                TooltipSetHooks(const TOOLTIPHOOKS* hooks);
extern TOOLTIPHOOKS g_tooltipHooks;
inline const TOOLTIPHOOKS& TooltipHooks() { return g_tooltipHooks; }

// The item text window. The page chain grows by doubling and stops at ITEM_TEXT_MAX_PAGES pages,
// so a chain that loops ends there; an item whose record is not cached yet is shown once it is.
#include "Ui/CGItemTextFrame.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/NpcDialogHooks.h"
#include "Ui/ScriptArgs.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <cinttypes>
#include <vector>

namespace {

enum : uint32_t {
  EVENT_ITEM_TEXT_BEGIN  = 273,
  EVENT_ITEM_TEXT_READY  = 275,
  EVENT_ITEM_TEXT_CLOSED = 276,
};

constexpr uint32_t TYPEBIT_ITEM          = 0x02;
constexpr uint32_t TYPEBIT_GAMEOBJECT    = 0x20;
constexpr uint32_t ITEM_FIELD_FLAG_PLAIN = 0x20000;   // shown as written, never scrambled

// The object whose text is open, 0 when closed. The cache callbacks and ShowPage compare with it
// to drop answers meant for an earlier object.
uint64_t              s_reading;
// Page ids in reading order. The entry after s_index is 0 until ShowPage has read the current
// page, and stays 0 when that page is the last.
std::vector<uint32_t> s_pages;
uint32_t              s_index;
char                  s_text[ITEM_TEXT_CHARS];

const GAMEUIHOOKS&    H() { return GameUIHooks(); }
const NPCDIALOGHOOKS& D() { return NpcDialogHooks(); }

CGObject_C* Object(uint64_t guid) { return guid && H().ObjectPtr ? H().ObjectPtr(guid) : nullptr; }
uint32_t    TypeMask(CGObject_C* o) { return o && H().ObjectTypeMask ? H().ObjectTypeMask(o) : 0; }

// Two slots are the least ShowPage works with: the current page and the one that follows it.
void ResetPages() {
  s_pages.assign(2, 0);
  s_index   = 0;
  s_text[0] = 0;
}

bool IsPlainItem(CGObject_C* o) {
  return (TypeMask(o) & TYPEBIT_ITEM) && D().ItemFieldFlags && (D().ItemFieldFlags(o) & ITEM_FIELD_FLAG_PLAIN);
}

const ItemStats_C* ItemRecord(CGObject_C* item, uint64_t guid, DBCACHECALLBACKPROC callback, void* param) {
  if (!D().ObjectEntry)
    return nullptr;
  return g_itemStatsCache.GetRecord((int32_t)D().ObjectEntry(item), &guid, callback, param);
}

// A page that was missing from the cache has come in. The reader may have closed or switched
// meanwhile, hence the GUID test. Refresh 1 keeps s_index, so reading goes on at the page that was
// waited for, and avoids the toggle that would close the window.
void OnPageArrived(uint32_t, const uint64_t* guid, void*, bool found) {
  if (found && guid && *guid && *guid == s_reading)
    CGItemTextFrame::OpenItemText(*guid, 1);
}

void OnFirstPage(uint32_t, const uint64_t* guid, void*, bool found) { OnPageArrived(0, guid, nullptr, found); }

// param holds ShowPage's translate flag, cast to a pointer there and back to an int here; it is
// not an address.
void OnItemRecord(uint32_t, const uint64_t* guid, void* param, bool found) {
  if (found && guid && *guid == s_reading)
    CGItemTextFrame::ShowPage(*guid, (int)(uintptr_t)param);
}

// Null while the page is not cached; OnPageArrived then resumes. s_index must lie within s_pages.
const PageTextCache_C* CurrentPage(uint64_t guid) {
  return g_pageTextCache.GetRecord((int32_t)s_pages[s_index], &guid, OnPageArrived, nullptr);
}

uint32_t NextPage() { return s_index + 1 < s_pages.size() ? s_pages[s_index + 1] : 0; }

// The name of the page material of the object being read, null when none.
const char* Material() {
  CGObject_C* o    = Object(s_reading);
  uint32_t    mask = TypeMask(o);
  int32_t     material = 0;
  // An item's material comes from its cached record. No callback is passed, so an absent record
  // means no material for now, not a later retry.
  if (mask & TYPEBIT_ITEM) {
    const ItemStats_C* record = ItemRecord(o, s_reading, nullptr, nullptr);
    material                  = record ? record->m_pageMaterial : 0;
  } else if ((mask & TYPEBIT_GAMEOBJECT) && D().GameObjectPageMaterial) {
    material = D().GameObjectPageMaterial(o);
  }
  const PageTextMaterialRec* row = material ? g_pageTextMaterialDB.GetRecord(material) : nullptr;
  return row && row->m_Name && *row->m_Name ? row->m_Name : nullptr;
}

// ---- script functions --------------------------------------------------------------------------
int Script_ItemTextGetItem(lua_State* L) {
  CGObject_C* o    = Object(s_reading);
  const char* name = o && H().ObjectName ? H().ObjectName(o) : nullptr;
  if (!name)
    return 0;
  lua_pushstring(L, name);
  return 1;
}

int Script_ItemTextGetMaterial(lua_State* L) {
  const char* name = Material();
  if (!name)
    return 0;
  lua_pushstring(L, name);
  return 1;
}

// Scripts count pages from 1, s_index from 0.
int Script_ItemTextGetPage(lua_State* L) {
  lua_pushnumber(L, s_index + 1);
  return 1;
}

int Script_ItemTextGetText(lua_State* L) {
  lua_pushstring(L, s_text);
  return 1;
}

int Script_ItemTextHasNextPage(lua_State* L) {
  ScriptPushBool(L, NextPage() != 0);
  return 1;
}

int Script_ItemTextPrevPage(lua_State*) {
  if (s_reading && s_index > 0) {
    --s_index;
    CGItemTextFrame::ShowPage(s_reading, 1);
  }
  return 0;
}

// The index moves before the page is known to be cached. If it is not, ShowPage returns with the
// old text still in place, and OnPageArrived shows the new page later.
int Script_ItemTextNextPage(lua_State*) {
  if (s_reading && NextPage() > 0) {
    ++s_index;
    CGItemTextFrame::ShowPage(s_reading, 1);
  }
  return 0;
}

int Script_CloseItemText(lua_State*) {
  CGItemTextFrame::OpenItemText(0, 0);
  return 0;
}

struct FUNCTIONROW {
  const char*   name;
  lua_CFunction function;
};

// One name gives both the script name and the C function: ROW(CloseItemText) becomes
// {"CloseItemText", Script_CloseItemText}.
#define ROW(n) {#n, Script_##n}
const FUNCTIONROW s_functions[] = {
    ROW(ItemTextGetItem),     ROW(ItemTextGetMaterial), ROW(ItemTextGetPage),  ROW(ItemTextGetText),
    ROW(ItemTextHasNextPage), ROW(ItemTextPrevPage),    ROW(ItemTextNextPage), ROW(CloseItemText),
};
#undef ROW
static_assert(sizeof s_functions / sizeof s_functions[0] == ITEM_TEXT_FUNCTIONS, "one row per function");

}  // namespace

// Opens, refreshes, toggles or closes. The GUID being read with refresh 0 closes the window, and
// with refresh 1 continues at the same page; another GUID replaces the current one; 0 closes.
// Where a page is not cached yet it returns early and leaves s_reading set, so that the callback
// can find its way back.
void CGItemTextFrame::OpenItemText(uint64_t guid, int refresh) {
  GameUITapCall("CGItemTextFrame::OpenItemText(0x%016" PRIX64 ", %d)", guid, refresh);
  if (!refresh && guid && guid == s_reading) {
    // A second use closes the window; the next one opens it again. The reading GUID goes
    // first: ending the interaction asks this window to close.
    s_reading = 0;
    ResetPages();
    CGGameUI::ClearInteractNPC(guid);
    CGScriptEvents::SignalEvent(EVENT_ITEM_TEXT_CLOSED);
    return;
  }
  // Skipped for a refresh of the same object, and for closing a window that is already closed,
  // which therefore signals no second ITEM_TEXT_CLOSED.
  if (!((refresh || !guid) && guid == s_reading)) {
    uint64_t previous = s_reading;
    // Set before ClearInteractNPC, which may call this window's CloseInteraction with the previous
    // GUID; that no longer matches, so the window is not closed a second time.
    s_reading         = guid;
    ResetPages();
    if (previous)
      CGGameUI::ClearInteractNPC(previous);
    if (!guid) {
      CGScriptEvents::SignalEvent(EVENT_ITEM_TEXT_CLOSED);
      return;
    }
  }
  CGObject_C* object = Object(guid);
  if (!object) {
    s_reading = 0;
    return;
  }
  // 0 ends the attempt for now; OnFirstPage is handed over to start it again once the data is
  // there.
  uint32_t first = D().PageTextId ? D().PageTextId(object, OnFirstPage) : 0;
  if (!first)
    return;
  s_pages[0] = first;
  if (!CurrentPage(guid))
    return;
  CGGameUI::SetInteractNPC(guid, GAMEUI_INTERACT_RANGE);
  CGScriptEvents::SignalEvent(EVENT_ITEM_TEXT_BEGIN);
  // Game objects and plain items are shown at once. Other items go to the ReadItem hook, and their
  // text waits for a later ShowPage.
  if ((TypeMask(object) & TYPEBIT_GAMEOBJECT) || IsPlainItem(object))
    ShowPage(guid, 1);
  else if (D().ReadItem)
    D().ReadItem(object);
}

uint64_t CGItemTextFrame::GetItemTextGUID() { return s_reading; }

// Fills s_text with the current page and signals ITEM_TEXT_READY. It also records the id of the
// following page, which is what lets NextPage answer, so a page has to be shown before the reader
// can go past it.
void CGItemTextFrame::ShowPage(uint64_t guid, int translate) {
  GameUITapCall("CGItemTextFrame::ShowPage(0x%016" PRIX64 ", %d)", guid, translate);
  if (!guid || guid != s_reading)
    return;
  CGObject_C*            object = Object(guid);
  const PageTextCache_C* page   = object ? CurrentPage(guid) : nullptr;
  if (!page)
    return;
  // Grows when the slot after the current page is the last: index 0 with 2 slots gives 4, index 2
  // with 4 gives 8. New slots are 0.
  if (s_pages.size() == s_index + 2 && s_pages.size() < ITEM_TEXT_MAX_PAGES)
    s_pages.resize(s_pages.size() * 2 < ITEM_TEXT_MAX_PAGES ? s_pages.size() * 2 : ITEM_TEXT_MAX_PAGES, 0);
  // At the page limit the last page has no slot after it, so NextPage reports none. A next page id
  // of 0 or less is stored as 0 and ends the chain.
  if (s_index + 1 < s_pages.size())
    s_pages[s_index + 1] = page->m_nextPage > 0 ? (uint32_t)page->m_nextPage : 0;
  uint32_t mask     = TypeMask(object);
  uint32_t language = 0;
  if (IsPlainItem(object)) {
    YStrCopy(s_text, page->m_text, sizeof s_text);
    CGScriptEvents::SignalEvent(EVENT_ITEM_TEXT_READY);
    return;
  }
  // The record's contents are not read here, but Material needs it in the cache when scripts
  // answer ITEM_TEXT_READY. If it is missing, OnItemRecord calls ShowPage again with the same
  // translate flag.
  if (mask & TYPEBIT_ITEM) {
    // The item record carries no language of its own: its pages are in the common tongue.
    if (!ItemRecord(object, guid, OnItemRecord, (void*)(uintptr_t)translate))
      return;
  } else if (mask & TYPEBIT_GAMEOBJECT) {
    language = D().GameObjectPageLanguage ? (uint32_t)D().GameObjectPageLanguage(object) : 0;
  } else {
    CGScriptEvents::SignalEvent(EVENT_ITEM_TEXT_READY);
    return;
  }
  // Skill stays 0 when no translation is asked for, and is set back to 0 when the language is not
  // known, whatever KnowsLanguage wrote there.
  uint32_t skill = 0;
  if (translate && D().KnowsLanguage && !D().KnowsLanguage(language, &skill))
    skill = 0;
  CGChatFrame::TranslateText(language, skill, page->m_text, s_text, sizeof s_text, 1);
  CGScriptEvents::SignalEvent(EVENT_ITEM_TEXT_READY);
}

uint32_t    CGItemTextFrame::GetPageIndex() { return s_index; }
uint32_t    CGItemTextFrame::GetPageSlots() { return (uint32_t)s_pages.size(); }
const char* CGItemTextFrame::GetText()      { return s_text; }
const char* CGItemTextFrame::FunctionName(uint32_t i) { return i < ITEM_TEXT_FUNCTIONS ? s_functions[i].name : nullptr; }

void CGItemTextFrame::Initialize() {
  s_reading = 0;
  ResetPages();
}

// Closing comes first because OpenItemText resets the pages to two slots; freeing them earlier
// would allocate them again.
void CGItemTextFrame::Shutdown() {
  if (s_reading)
    OpenItemText(0, 0);
  s_pages.clear();
  s_pages.shrink_to_fit();
}

void CGItemTextFrame::RegisterScriptFunctions() {
  for (const FUNCTIONROW& row : s_functions)
    FrameScript_RegisterFunction(row.name, row.function);
}

void CGItemTextFrame::UnregisterScriptFunctions() {
  for (const FUNCTIONROW& row : s_functions)
    FrameScript_UnregisterFunction(row.name);
}

// Returns 1 when npc was the object being read, which tells CGGameUI::CloseInteraction to stop
// asking further windows, and 0 otherwise.
int CGItemTextFrame::CloseInteraction(uint64_t npc) {
  if (!npc || npc != s_reading)
    return 0;
  OpenItemText(0, 0);
  return 1;
}

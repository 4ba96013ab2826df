// The item text window: the page text of a readable item or game object, one page at a time, its
// chain of page ids, foreign-language pages scrambled for the reader, and the 8 script functions.
// Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t ITEM_TEXT_CHARS     = 512;
constexpr uint32_t ITEM_TEXT_MAX_PAGES = 256;
constexpr uint32_t ITEM_TEXT_FUNCTIONS = 8;

namespace CGItemTextFrame {
// Starts reading guid's page text (the same object again closes the window); with refresh the
// query answers resume it and keep its pages. Guid 0 closes the window.
void     OpenItemText   (uint64_t guid, int refresh);
// The GUID whose text is shown, 0 when the window is closed.
uint64_t GetItemTextGUID();
// Shows the current page of guid when it is the GUID being read; without translate the reader's
// skill in the text's language counts as 0.
void     ShowPage       (uint64_t guid, int translate);

// For tests.
uint32_t    GetPageIndex();
uint32_t    GetPageSlots();
const char* GetText();
const char* FunctionName(uint32_t index);

void Initialize();
void Shutdown();
void RegisterScriptFunctions();
void UnregisterScriptFunctions();
int  CloseInteraction(uint64_t npc);
}  // namespace CGItemTextFrame

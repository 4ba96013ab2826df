// The item-text window: not built yet. The declarations are the owner's;
// Standins/ItemTextFrameStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGItemTextFrame {
// Starts reading the page text of the item or game object guid; guid 0 or close closes the window.
void     OpenItemText   (uint64_t guid, int close);
// The GUID whose text is shown, 0 when the window is closed.
uint64_t GetItemTextGUID();
// Shows the current page of guid when it is the GUID being read; without translate the reader's
// skill in the text's language counts as 0.
void     ShowPage       (uint64_t guid, int translate);
}  // namespace CGItemTextFrame

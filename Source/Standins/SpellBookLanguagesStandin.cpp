// Owner: Source/Ui/CGSpellBookFrame.cpp
#include "Ui/CGChatFrame.h"
#include "Standins/Standins.h"

// No language is taught before the spell book keeps its language list.
int32_t CGChatFrame::GetLanguageSpell(uint32_t language) {
  StandinsRecord("CGChatFrame::GetLanguageSpell(%u)", language);
  return 0;
}

// Owner: Source/Ui/CGChatFrame.cpp
#include "Ui/CGChatFrame.h"
#include "Standins/Standins.h"

// The chat frame is not built: the line is not shown, so the message is not taken.
int CGChatFrame::OnChatMessage(uint32_t msgId, CDataStore*) {
  StandinsRecord("CGChatFrame::OnChatMessage(%u)", msgId);
  return 0;
}

// No language is taught before the spell book keeps its language list.
int32_t CGChatFrame::GetLanguageSpell(uint32_t language) {
  StandinsRecord("CGChatFrame::GetLanguageSpell(%u)", language);
  return 0;
}

void CGChatFrame::AddChatMessage(const char* text, uint32_t chatType, const char*, uint32_t, const char*, const char*,
                                 const char*) {
  StandinsRecord("CGChatFrame::AddChatMessage(%u, \"%s\")", chatType, text ? text : "");
}

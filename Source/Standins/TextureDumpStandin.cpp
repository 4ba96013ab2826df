// Owner: engine/Source/Services/TextureDump.cpp
#include "Standins/TextureDumpStandin.h"
#include "Standins/Standins.h"

// Besides the journal entry, one fixed line goes to the given log; no textures are listed.
void TextureDumpList(HYLOG log) {
  StandinsRecord("TextureDumpList");
  YLogWrite(log, "texture list");
}
void TextureDumpGxCache(HYLOG log) {
  StandinsRecord("TextureDumpGxCache");
  YLogWrite(log, "texture cache");
}

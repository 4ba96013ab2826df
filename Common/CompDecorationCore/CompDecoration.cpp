/*
 * Builds item art file names by joining a base name with a race and sex suffix, then probes the
 * file system until a candidate exists. Both decorators write into the caller's buffer and return
 * it, with an empty string when no candidate fits or exists, so a result is tested by its first
 * character, not against null. Model names try the given sex before the unisex letter, texture
 * names the other way round. The race prefix comes through ClientTables, so the readers must be
 * installed before a model name is decorated.
 */
#include "Common/CompDecorationCore/CompDecoration.h"

#include "Common/ClientTables.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "YErr.h"
#include "YFile2.h"
#include "YStr.h"

#include <cstring>

namespace {

constexpr size_t MAX_EXTENSION = 11;   // with the dot

const char* const s_sexLetters[UNITSEX_LAST] = {"M", "F", "U"};

const char* const s_sectionNames[NUM_TEXCOMPONENT_SECTIONS] = {
  "ArmUpperTexture",  "ArmLowerTexture",   "HandTexture",       "HeadUpperTexture", "HeadLowerTexture",
  "TorsoUpperTexture", "TorsoLowerTexture", "LegUpperTexture",  "LegLowerTexture",  "FootTexture",
};

const char* Empty(char* buffer) {
  buffer[0] = 0;
  return buffer;
}

// Joins the parts into buffer; false when the result would pass the longest name.
bool Join(char* buffer, size_t size, const char* a, const char* b, const char* c, const char* d = "") {
  // The lengths are summed first so that no name is cut short: 259 characters need a size of 260.
  // On refusal the buffer is left untouched.
  size_t total = strlen(a) + strlen(b) + strlen(c) + strlen(d);
  if (total > COMPDECORATION_MAX_NAME || total >= size)
    return false;
  YStrPrintf(buffer, size, "%s%s%s%s", a, b, c, d);
  return true;
}

// Accepts the texture under its own name or under the swapped extension. The decorated name handed
// to the caller keeps .PXP even when just the other file exists.
bool TextureExists(const char* path) {
  if (YFileExists(path))
    return true;
  char other[TEXTURE_NAME_CHARS];
  return TextureSwapFileExt(path, TEXTURE_EXT_PXP, other, sizeof other) && YFileExists(other);
}

void ReportMissing(const char* format, const char* name) { SysMessagePrintf(2, COMPONENT_MSG_CATEGORY, format, name); }

}  // namespace

const char* CompDecorationSectionName(uint32_t section) {
  YPARAMCHECK(section < NUM_TEXCOMPONENT_SECTIONS, "section < NUM_TEXCOMPONENT_SECTIONS");
  return s_sectionNames[section];
}

const char* CompDecorationSuffix(uint32_t race, uint32_t sex, int includeRace, int includeSex, char* buffer,
                                 size_t size) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  YASSERT(!includeRace || includeSex);
  if (!includeSex)
    return Empty(buffer);
  YPARAMCHECK(sex < UNITSEX_LAST, "sexID < UNITSEX_LAST");
  if (!includeRace) {
    YStrPrintf(buffer, size, "_%s", s_sexLetters[sex]);
    return buffer;
  }
  YPARAMCHECK(race != 0, "raceID != 0");
  YPARAMCHECK(race <= (uint32_t)ClientTables().RaceMaxID(), "raceID <= (uint)g_chrRacesDB.GetMaxID()");
  CLIENTRACEROW rec;
  bool          found = ClientTables().Race((int32_t)race, &rec);
  YASSERT(found);
  // The record is read only if it was found. A race without a record or prefix leaves the sex
  // letter alone, as in "_M" instead of "_HuM".
  YStrPrintf(buffer, size, "_%s%s", found && rec.m_ClientPrefix ? rec.m_ClientPrefix : "", s_sexLetters[sex]);
  return buffer;
}

const char* CompDecorateObjectComponentName(const char* fileName, char* buffer, size_t size, uint32_t race,
                                            uint32_t sex) {
  YPARAMCHECK(fileName, "fileName");
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  if (!*fileName)
    return Empty(buffer);
  char        stem[COMPDECORATION_MAX_NAME + 1];
  char        extension[MAX_EXTENSION + 1] = "";
  const char* dot = strrchr(fileName, '.');
  size_t      stemLength = dot ? (size_t)(dot - fileName) : strlen(fileName);
  if (stemLength > COMPDECORATION_MAX_NAME) {
    ReportMissing("Error, object component file \"%s\" not found!", fileName);
    return Empty(buffer);
  }
  memcpy(stem, fileName, stemLength);
  stem[stemLength] = 0;
  if (dot)
    YStrCopy(extension, dot, sizeof extension);

  char suffix[64];
  // The given sex goes first, so a model made for it wins over the unisex one.
  for (uint32_t candidateSex : {sex, UNITSEX_NONE}) {
    CompDecorationSuffix(race, candidateSex, 1, 1, suffix, sizeof suffix);
    if (!Join(buffer, size, stem, suffix, extension)) {
      ReportMissing("Error, object component file \"%s\" not found!", fileName);
      return Empty(buffer);
    }
    if (YFileExists(buffer))
      return buffer;
  }
  // The buffer still holds the last candidate, the unisex name, so the report must come before
  // Empty clears it.
  ReportMissing("Error, object component file \"%s\" not found!", buffer);
  return Empty(buffer);
}

const char* CompDecorateTextureComponentName(const char* string, uint32_t section, char* buffer, size_t size,
                                             uint32_t sex, int includeSex) {
  YPARAMCHECK(string, "string");
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  if (!*string || section >= NUM_TEXCOMPONENT_SECTIONS)
    return Empty(buffer);
  char        stem[COMPDECORATION_MAX_NAME + 1];
  const char* dot        = strrchr(string, '.');
  size_t      stemLength = dot ? (size_t)(dot - string) : strlen(string);
  char        folder[64];
  YStrPrintf(folder, sizeof folder, "Item\\TextureComponents\\%s\\", s_sectionNames[section]);
  if (stemLength > COMPDECORATION_MAX_NAME) {
    ReportMissing("Error, texture component file \"%s\" not found!", string);
    return Empty(buffer);
  }
  memcpy(stem, string, stemLength);
  stem[stemLength] = 0;

  char suffix[16];
  // Here unisex goes first: "_U" is probed before "_F" for a female. Without includeSex both
  // suffixes are empty, so a missing file is looked up twice under one name.
  for (uint32_t candidateSex : {UNITSEX_NONE, sex}) {
    CompDecorationSuffix(0, candidateSex, 0, includeSex, suffix, sizeof suffix);
    if (!Join(buffer, size, folder, stem, suffix, ".PXP")) {
      ReportMissing("Error, texture component file \"%s\" not found!", string);
      return Empty(buffer);
    }
    if (TextureExists(buffer))
      return buffer;
  }
  ReportMissing("Error, texture component file \"%s\" not found!", buffer);
  return Empty(buffer);
}

/*
 * Runs a proposed name through a fixed sequence of checks and returns the code of the first that
 * fails. Both public checks go through Validate, which chooses the extra characters and the length
 * limit, while ValidateName does the shared work on a UTF-16 copy and then matches the original
 * UTF-8 text against patterns and reserved names. The compiled patterns are shared state that
 * ValidateNameInitialize must fill first; the reserved names are read from their table on every
 * call.
 */
#include "Game/ValidateName.h"

#include "DB/DBClient/ClientDB.h"
#include "YErr.h"
#include "YStr.h"
#include "YUni.h"

#include <pcre2posix.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr uint16_t GRAVE       = 0x60;
constexpr uint32_t NAME_UNITS  = 1024;

enum ECharClass { CLASS_NONE = 0, CLASS_LATIN = 1, CLASS_KOREAN = 2 };

std::vector<regex_t> s_patterns;
int                  s_filterOn = 1;

// Length limits without the grave accent: [guild][class is Korean or none].
constexpr uint32_t kLimits[2][2] = {{12, 8}, {24, 16}};

// Only tells scripts apart; whether a character is allowed at all is decided by IsNameLetter,
// which runs first.
ECharClass ClassOf(uint16_t c) {
  if (c <= 0xFF)
    return CLASS_LATIN;
  if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7A3))
    return CLASS_KOREAN;
  return CLASS_NONE;
}

// The 2,350 precomposed Hangul syllables of KS X 1001, ascending.
constexpr uint16_t kHangulSyllables[] = {
#include "Game/HangulKsx1001.inc"
};
static_assert(sizeof kHangulSyllables / sizeof kHangulSyllables[0] == 2350);

bool IsNameLetter(uint16_t c, int32_t localeIndex) {
  if (c <= 0xFF)
    return (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A) || (c >= 0xC0 && c <= 0xDD) || c >= 0xE0;
  if (localeIndex != VALIDATENAME_LOCALE_KOREAN)
    return false;
  // The binary search relies on the table being in ascending order.
  return std::binary_search(std::begin(kHangulSyllables), std::end(kHangulSyllables), c);
}

// The list ends at a 0 unit; a null list allows nothing extra.
bool InExtra(const uint16_t* extra, uint16_t c) {
  for (; extra && *extra; ++extra)
    if (*extra == c)
      return true;
  return false;
}

struct CHECKED {
  int        result;
  uint32_t   length;
  ECharClass nameClass;
};

// The checks both kinds share; the caller applies its length limit to a success.
CHECKED ValidateName(int32_t localeIndex, const uint16_t* extra, const char* name) {
  if (!name)
    return {VALIDATENAME_TOO_SHORT, 0, CLASS_NONE};
  uint16_t units[NAME_UNITS];
  uint32_t written = 0, read = 0;
  // The length includes the terminating zero, which the loop over the units needs to stop.
  if (YUniConvertUTF8to16(units, NAME_UNITS, name, (uint32_t)strlen(name) + 1, &written, &read) != 0)
    return {VALIDATENAME_FAILURE, 0, CLASS_NONE};
  if ((uint8_t)name[0] == GRAVE)
    return {VALIDATENAME_STARTS_WITH_GRAVE, 0, CLASS_NONE};
  uint32_t   length = 0;
  ECharClass nameClass = CLASS_NONE;
  bool       grave = false;
  for (; units[length]; ++length) {
    uint16_t c = units[length];
    if (IsNameLetter(c, localeIndex)) {
      ECharClass cls = ClassOf(c);
      if (nameClass == CLASS_NONE)
        nameClass = cls;
      else if (cls != nameClass)
        return {VALIDATENAME_MIXED_LANGUAGES, 0, CLASS_NONE};
    } else if (InExtra(extra, c)) {
      // An extra character counts towards the length but leaves the name's class alone, so a space
      // never causes a mixed-language result.
      continue;
    } else if (c != GRAVE) {
      return {VALIDATENAME_INVALID_CHARACTER, 0, CLASS_NONE};
    } else if (grave) {
      return {VALIDATENAME_TWO_GRAVES, 0, CLASS_NONE};
    } else {
      grave = true;
    }
  }
  // The loop counted the accent as well, and at most one can be present here: "ab`cd" has 5 units
  // but length 4.
  if (grave)
    --length;
  if (length == 0)
    return {VALIDATENAME_NO_NAME, 0, CLASS_NONE};
  if (length <= 2)
    return {VALIDATENAME_TOO_SHORT, length, nameClass};
  for (regex_t& pattern : s_patterns)
    if (regexec(&pattern, name, 0, nullptr, 0) == 0)
      return {VALIDATENAME_PROFANE, length, nameClass};
  for (int32_t i = 0; i < g_namesReservedDB.GetNumRecords(); ++i) {
    const char* reserved = g_namesReservedDB.GetRecordByIndex(i)->m_Name;
    // Only a match of the whole name, ignoring case, is refused.
    if (reserved && YStrCmpI(name, reserved, SIZE_MAX) == 0)
      return {VALIDATENAME_RESERVED, length, nameClass};
  }
  return {VALIDATENAME_SUCCESS, length, nameClass};
}

int Validate(int32_t localeIndex, const char* name, bool guild) {
  static const uint16_t s_space[] = {0x20, 0};
  CHECKED checked = ValidateName(localeIndex, guild ? s_space : nullptr, name);
  if (checked.result != VALIDATENAME_SUCCESS)
    return checked.result;
  // A Latin guild name may have 24 characters, a Korean character name 8.
  uint32_t limit = kLimits[guild ? 1 : 0][checked.nameClass == CLASS_LATIN ? 0 : 1];
  return checked.length > limit ? VALIDATENAME_TOO_LONG : VALIDATENAME_SUCCESS;
}

}  // namespace

void ValidateNameInitialize() {
  // Frees the patterns of an earlier call, so initializing again neither leaks nor doubles them.
  ValidateNameShutdown();
  int32_t count = g_namesProfanityDB.GetNumRecords();
  s_patterns.reserve((size_t)count);
  for (int32_t i = 0; i < count; ++i) {
    const char* text = g_namesProfanityDB.GetRecordByIndex(i)->m_Name;
    regex_t     pattern;
    if (!text || regcomp(&pattern, text, REG_EXTENDED | REG_ICASE) != 0)
      YErrFatal("Error, invalid profanity filter expression: \"%s\"", text ? text : "");
    s_patterns.push_back(pattern);
  }
}

void ValidateNameShutdown() {
  // regex_t has no destructor, so clearing the vector alone would leak what regcomp allocated.
  for (regex_t& pattern : s_patterns)
    regfree(&pattern);
  s_patterns.clear();
}

int ValidateCharacterName(int32_t localeIndex, const char* name) { return Validate(localeIndex, name, false); }
int ValidateGuildName(int32_t localeIndex, const char* name) { return Validate(localeIndex, name, true); }

void ValidateNameSetProfanityFilter(int on) { s_filterOn = on; }
int  ValidateNameProfanityFilter() { return s_filterOn; }

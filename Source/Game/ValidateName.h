// ValidateName: the checks of a proposed character or guild name before it is sent: the letters
// allowed (Latin, and Hangul syllables under the Korean locale), one optional grave accent, the
// length, the forbidden patterns of NamesProfanity.dbc and the reserved names of
// NamesReserved.dbc. Main thread only.
#pragma once

#include <cstdint>

// ---- result codes, in the order of the character-creation responses CHAR_NAME_NO_NAME .. ---------
enum EValidateNameResult : int {
  VALIDATENAME_NO_NAME = 0, VALIDATENAME_TOO_SHORT, VALIDATENAME_TOO_LONG, VALIDATENAME_STARTS_WITH_GRAVE,
  VALIDATENAME_TWO_GRAVES, VALIDATENAME_INVALID_CHARACTER, VALIDATENAME_MIXED_LANGUAGES, VALIDATENAME_PROFANE,
  VALIDATENAME_RESERVED, VALIDATENAME_FAILURE, VALIDATENAME_SUCCESS
};

constexpr int32_t VALIDATENAME_LOCALE_KOREAN = 1;   // "koKR" in the locale list

// ---- life ----------------------------------------------------------------------------------------
// Compiles every NamesProfanity.dbc pattern (extended, ignoring case); one that does not compile
// is fatal. Shutdown frees them.
void ValidateNameInitialize        ();
void ValidateNameShutdown          ();

// ---- checks --------------------------------------------------------------------------------------
// The result code (EValidateNameResult) of a character name, or of a guild or charter name (which
// may hold spaces); the name is UTF-8 text, the locale the client's locale index.
int  ValidateCharacterName         (int32_t localeIndex, const char* name);
int  ValidateGuildName             (int32_t localeIndex, const char* name);

// ---- the profanity filter's switch (the console variable "profanityFilter") -----------------------
void ValidateNameSetProfanityFilter(int on);
int  ValidateNameProfanityFilter   ();

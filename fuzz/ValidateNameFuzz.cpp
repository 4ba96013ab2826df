// Name checks: any bytes as a character or guild name, under the English and the Korean locale,
// give one of the eleven result codes, and an ASCII name that passes as a character name has at
// most 12 letters, no digit, no space and at most one grave accent. (The UTF-8 reader does not
// check continuation bytes, so in other names an ASCII byte may be part of a letter.)
#include "FuzzLibrary.h"
#include "Game/ValidateName.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = (FuzzStartLibrary(), true);
  (void)s_started;
  std::string name(reinterpret_cast<const char*>(data), size);
  name = name.c_str();   // the checks read a terminated text
  bool ascii = true;
  for (char c : name)
    ascii = ascii && (unsigned char)c < 0x80;
  for (int32_t locale : {0, VALIDATENAME_LOCALE_KOREAN}) {
    int character = ValidateCharacterName(locale, name.c_str());
    int guild     = ValidateGuildName(locale, name.c_str());
    if (character < VALIDATENAME_NO_NAME || character > VALIDATENAME_SUCCESS || guild < VALIDATENAME_NO_NAME ||
        guild > VALIDATENAME_SUCCESS)
      abort();
    if (character == VALIDATENAME_SUCCESS && ascii &&
        (name.find_first_of("0123456789 ") != std::string::npos || name.size() > 13 ||
         name.find('`') != name.rfind('`')))
      abort();
  }
  return 0;
}

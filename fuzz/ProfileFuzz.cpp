// Profile files: any bytes parse into a profile whose every value can be queried and which the
// writer can carry (whatever a file holds can be written back); its text reads back to the same
// text, also after each key's values were replaced with its own first value.
#include "FuzzLibrary.h"
#include "Services/Profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Walk {
  HPROFILE    profile;
  const char* section;
};

void VisitKey(const char* key, const char* value, uintptr_t user) {
  Walk&    w     = *reinterpret_cast<Walk*>(user);
  uint32_t count = ProfileGetValueCount(w.profile, w.section, key);
  if (!count || ProfileFindValue(w.profile, w.section, key, value) < 0)
    abort();
  int32_t number;
  bool    flag;
  char    text[8];
  for (uint32_t i = 0; i <= count; ++i) {
    int found = ProfileGetInt(w.profile, w.section, key, &number, i);
    ProfileGetBool(w.profile, w.section, key, &flag, i);
    ProfileGetString(w.profile, w.section, key, text, sizeof text, i);
    if (found != (i < count))
      abort();
  }
}

void VisitSection(const char* section, uintptr_t user) {
  Walk w{reinterpret_cast<HPROFILE>(user), section};
  if (!ProfileHasSection(w.profile, section))
    abort();
  ProfileEnumKeys(w.profile, section, VisitKey, reinterpret_cast<uintptr_t>(&w));
}

void SetFirst(const char* key, const char* value, uintptr_t user) {
  Walk& w = *reinterpret_cast<Walk*>(user);
  ProfileSetString(w.profile, w.section, key, value);
}

void SetFirstOfSection(const char* section, uintptr_t user) {
  Walk w{reinterpret_cast<HPROFILE>(user), section};
  ProfileEnumKeys(w.profile, section, SetFirst, reinterpret_cast<uintptr_t>(&w));
}

std::string Reformat(const std::string& text) {
  HPROFILE    again = ProfileCreate();
  std::string out;
  ProfileLoadFromMemory(again, text.data(), text.size());
  if (!ProfileFormat(again, &out))
    abort();
  ProfileDestroy(again);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = (FuzzStartLibrary(), true);
  (void)s_started;
  HPROFILE profile = ProfileCreate();
  ProfileLoadFromMemory(profile, reinterpret_cast<const char*>(data), size);
  ProfileEnumSections(profile, VisitSection, reinterpret_cast<uintptr_t>(profile));
  std::string text;
  if (!ProfileFormat(profile, &text) || Reformat(text) != text)
    abort();
  ProfileEnumSections(profile, SetFirstOfSection, reinterpret_cast<uintptr_t>(profile));
  if (!ProfileFormat(profile, &text) || Reformat(text) != text)
    abort();
  ProfileDestroy(profile);
  return 0;
}

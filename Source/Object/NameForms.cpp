#include "Object/NameForms.h"

#include "Base/CDataStore.h"
#include "FrameScript/FrameScript.h"
#include "YMem.h"
#include "YStr.h"

namespace {

// The allocator hashes its tag on every call: the file's name without its folders.
constexpr const char* s_tag = "NameForms.cpp";

}  // namespace

void RecordSetString(char** slot, const char* text) {
  char* copy = text ? YStrDup(text, s_tag, __LINE__) : nullptr;   // text may be *slot
  RecordFreeString(slot);
  *slot = copy;
}

void RecordFreeString(char** slot) {
  if (*slot)
    YMemFree(*slot, s_tag, __LINE__, 0);
  *slot = nullptr;
}

void RecordFailRead(CDataStore* store) {
  store->Seek(store->Size() + 1);
}

CRecordString& CRecordString::operator=(CRecordString&& other) noexcept {
  if (this != &other) {
    RecordFreeString(&m_str);
    m_str       = other.m_str;
    other.m_str = nullptr;
  }
  return *this;
}

CNameForms::CNameForms(CNameForms&& other) noexcept : m_form() {
  *this = static_cast<CNameForms&&>(other);
}

CNameForms& CNameForms::operator=(CNameForms&& other) noexcept {
  if (this == &other)
    return *this;
  Clear();
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i) {
    m_form[i]       = other.m_form[i];
    other.m_form[i] = nullptr;
  }
  return *this;
}

CNameForms::CNameForms(const CNameForms& other) : m_form() {
  *this = other;
}

CNameForms& CNameForms::operator=(const CNameForms& other) {
  if (this == &other)
    return *this;
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i)
    RecordSetString(&m_form[i], other.m_form[i]);
  return *this;
}

CNameForms::~CNameForms() {
  Clear();
}

void CNameForms::Clear() {
  for (char*& form : m_form)
    RecordFreeString(&form);
}

bool CNameForms::Read(CDataStore* store) {
  char buffer[NAMEFORMS_COUNT][NAMEFORMS_CHARS];
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i) {
    store->GetString(buffer[i], NAMEFORMS_CHARS);
    if (!store->IsValid())
      return false;
    if (i && !buffer[i][0])
      YStrCopy(buffer[i], buffer[i - 1], NAMEFORMS_CHARS);
  }
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i)
    RecordSetString(&m_form[i], buffer[i]);   // frees the form it replaces
  return true;
}

void CNameForms::Write(CDataStore* store) const {
  for (uint32_t i = 0; i < NAMEFORMS_COUNT; ++i)
    store->Put(Get(i));
}

const char* CNameForms::Get(uint32_t index) const {
  return index < NAMEFORMS_COUNT && m_form[index] ? m_form[index] : "";
}

const char* CNameForms::GetForCount(int count) const {
  return Get((uint32_t)FrameScript_GetPluralIndex(count));
}

void CNameForms::Set(uint32_t index, const char* text) {
  if (index < NAMEFORMS_COUNT)
    RecordSetString(&m_form[index], text);
}

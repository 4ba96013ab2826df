#include "Base/RCString.h"

#include "YErr.h"
#include "YStr.h"

#include <cstring>
#include <new>

namespace {

// The empty representation ignores releases: it lives until the process ends.
class CEmptyStringRep : public CStringRep {
public:
  void Release() override {}
};

// Both live in static storage and are never destroyed, so strings released by other modules'
// static destructors still find them.
alignas(CEmptyStringRep) unsigned char s_emptyStorage[sizeof(CEmptyStringRep)];
alignas(RCStringManager) unsigned char s_managerStorage[sizeof(RCStringManager)];

void CheckLength(const char* source) {
  // A bounded scan: the text may be far longer than any interned one.
  YPARAMCHECK(strnlen(source, MAX_RCSTRING_LENGTH) < (size_t)MAX_RCSTRING_LENGTH,
              "YStrLen(source)<(unsigned)MAX_RCSTRING_LENGTH");
}

}  // namespace

// ---- CStringRepKey --------------------------------------------------------------------------------
bool CStringRepKey::operator==(const char* str) const {
  return m_str && str && !YStrCmp(m_str, str, YSTR_NOBOUND);
}

// ---- CStringRep -----------------------------------------------------------------------------------
CStringRep* CStringRep::Empty() {
  static CStringRep* const s_empty = new (s_emptyStorage) CEmptyStringRep;
  return s_empty;
}

void CStringRep::Release() {
  if (--m_refCount)
    return;
  RCStringManager::Get()->Free(this);
}

// ---- RCStringManager ------------------------------------------------------------------------------
RCStringManager* RCStringManager::Get() {
  static RCStringManager* const s_manager = new (s_managerStorage) RCStringManager;
  return s_manager;
}

CStringRep* RCStringManager::Intern(const char* text) {
  YPARAMCHECK(text, "text");
  uint32_t hash = YStrHashI(text);
  if (CStringRep* rep = TYHashTable::Find(hash, text))
    return rep;
  // One block holds the representation and its text; New applies the table's growth rule.
  size_t      bytes = YStrLen(text) + 1;
  CStringRep* rep   = New(hash, (const char*)nullptr, (uint32_t)bytes);
  char*       copy  = reinterpret_cast<char*>(rep + 1);
  std::memcpy(copy, text, bytes);
  rep->m_key = copy;
  return rep;
}

CStringRep* RCStringManager::Find(const char* text) const {
  YPARAMCHECK(text, "text");
  return TYHashTable::Find(YStrHashI(text), text);
}

// ---- RCString -------------------------------------------------------------------------------------
namespace {
// The module's own empty string: the empty representation exists before the program starts.
RCString s_emptyString;
}  // namespace

RCString::RCString() : m_ptr(CStringRep::Empty()) {
  m_ptr->AddRef();
}

RCString::RCString(const char* text) : RCString() {
  Copy(text);
}

RCString::RCString(const RCString& other) : m_ptr(other.m_ptr) {
  m_ptr->AddRef();
}

RCString::~RCString() {
  m_ptr->Release();
}

void RCString::Copy(const char* text) {
  CStringRep* rep = CStringRep::Empty();
  if (text) {
    CheckLength(text);
    rep = RCStringManager::Get()->Intern(text);
  }
  // Reference the new representation before releasing the old: text may live in the old one.
  rep->AddRef();
  CStringRep* old = m_ptr;
  m_ptr           = rep;
  old->Release();
}

RCString& RCString::operator=(const RCString& other) {
  CStringRep* old = m_ptr;
  m_ptr           = other.m_ptr;
  m_ptr->AddRef();
  old->Release();
  return *this;
}

const char* RCString::GetString() const {
  return m_ptr->GetString();
}

bool RCString::operator==(const char* text) const {
  const char* own = GetString();
  if (!own)
    return !text;
  return text && !YStrCmp(own, text, YSTR_NOBOUND);
}

RCString RCString::Concat(const char* a, const char* b) {
  // Bounded joining: the length check below catches a result that does not fit.
  char joined[RCSTRING_JOIN_SIZE];
  YStrCopy(joined, a ? a : "", sizeof(joined));
  YStrAppend(joined, b ? b : "", sizeof(joined));
  return RCString(joined);
}

RCString& RCString::operator+=(const char* text) {
  if (!text || !*text)
    return *this;
  if (IsEmpty()) {
    Copy(text);
    return *this;
  }
  return *this = Concat(GetString(), text);
}

RCString& RCString::operator+=(const RCString& other) {
  const char* text = other.GetString();
  if (!text || !*text)
    return *this;
  if (IsEmpty())
    return *this = other;
  return *this = Concat(GetString(), text);
}

RCString RCString::Substring(int32_t start, int32_t end) const {
  const char* text = GetString();
  if (!text)
    return RCString();
  size_t length = YStrLen(text);
  YPARAMCHECK(length < (unsigned short)-1, "len<(unsigned short)-1");
  int32_t len = (int32_t)length;
  if (!len)
    return RCString();
  if (start < 0)
    start = 0;
  if (start > len)
    return RCString();
  if (end > len)
    end = len;
  int32_t count = end > start ? end - start : 0;
  char part[MAX_RCSTRING_LENGTH];
  std::memcpy(part, text + start, (size_t)count);
  part[count] = 0;
  return RCString(part);
}

uint32_t RCString::CopyOut(char* buffer, uint32_t size) const {
  if (size > 0xFFFF)
    size = 0xFFFF;
  if (!size)
    return 0;
  YPARAMCHECK(buffer, "buffer");
  const char* text = GetString();
  return (uint32_t)YStrCopy(buffer, text ? text : "", size);
}

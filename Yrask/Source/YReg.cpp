// Settings access over the store's two hives.
#include "YReg.h"

#include "Linux/YRegStore.h"
#include "YErr.h"
#include "YStr.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a caller's key name and flags into a path below a hive root and reads or changes values
// there through the store. Loads look in the user hive and then the machine hive, saves and key
// listings use one hive, and deletions try both. Reads work on a shared read-only hive from
// RegStoreRead, while changes are made inside a callback given to RegStoreUpdate, which can refuse
// with an error code. The public functions check their arguments, build the path and then go
// through these helpers; a failed lookup or update returns 0 and leaves its reason in the last
// error.
constexpr char kBaseKey[]        = "Software\\Orrindel Entertainment\\";
constexpr char kServiceBaseKey[] = "Software\\Vexnet\\";

// YREG_FULLPATH wins over YREG_SERVICEBASE: the caller's name is then the whole path below the
// hive root.
const char* BaseKey(uint32_t flags) {
  if (flags & YREG_FULLPATH)
    return "";
  return (flags & YREG_SERVICEBASE) ? kServiceBaseKey : kBaseKey;
}

// Full key path below the hive root; 0 and the last error when it is too long.
int KeyPath(const char* keyname, uint32_t flags, std::string* path) {
  std::string full = std::string(BaseKey(flags)) + keyname;
  *path = RegNormalizePath(full.c_str());
  // The limit applies to the normalised path with its base key, not to the caller's name. A path
  // of exactly YREG_MAXPATH characters still passes.
  if (path->size() > YREG_MAXPATH)
    return YErrSetLastError(YREG_ERR_PATH_TOO_LONG);
  return 1;
}

// The user hive is the default target; YREG_SKIPMACHINE plays no part here.
YREGHIVE WriteHive(uint32_t flags) { return (flags & YREG_MACHINE) ? YREGHIVE_MACHINE : YREGHIVE_USER; }

// Finds the value in the first hive that holds it (user, then machine), as the flags allow.
int QueryValue(const char* keyname, const char* valuename, uint32_t flags, CRegValue* out) {
  std::string path;
  if (!KeyPath(keyname, flags, &path))
    return 0;
  // This start value survives only when YREG_MACHINE and YREG_SKIPMACHINE are given together,
  // which rules out both hives.
  uint32_t error = YERR_OPEN_FAILED;   // both hives skipped
  for (YREGHIVE hive : {YREGHIVE_USER, YREGHIVE_MACHINE}) {
    if ((hive == YREGHIVE_USER && (flags & YREG_MACHINE)) ||
        (hive == YREGHIVE_MACHINE && (flags & YREG_SKIPMACHINE)))
      continue;
    std::shared_ptr<const CRegHive> data = RegStoreRead(hive, &error);
    // An unreadable user hive does not end the search, so the machine hive can still supply the
    // value.
    if (!data)
      continue;
    const CRegKey*   key = data->FindKey(path);
    const CRegValue* value = key ? data->FindValue(*key, valuename) : nullptr;
    // The value is copied out because the pointer refers into the hive, which may go away with the
    // shared pointer at the end of the loop body.
    if (value) {
      *out = *value;
      return 1;
    }
    // A missing key and a missing value give the same error. The machine hive comes last, so its
    // failure replaces the one from the user hive.
    error = YERR_FILE_NOT_FOUND;
  }
  return YErrSetLastError(error);
}

int SaveValue(const char* keyname, const char* valuename, uint32_t flags, uint32_t type,
              const void* data, size_t bytes) {
  std::string path;
  if (!KeyPath(keyname, flags, &path))
    return 0;
  uint32_t error = 0;
  // The callback edits the hive it is given; returning 0 reports failure with the code in err.
  // Missing keys on the path are created first.
  int ok = RegStoreUpdate(WriteHive(flags), (flags & YREG_FLUSH) != 0,
                          [&](CRegHive& hive, uint32_t* err) {
                            CRegKey* key = hive.CreateKey(path);
                            if (!key) {
                              *err = YERR_INVALID_PARAMETER;
                              return 0;
                            }
                            hive.SetValue(*key, valuename, type, data, bytes);
                            return 1;
                          },
                          &error);
  return ok ? 1 : YErrSetLastError(error);
}

// Deletes the value and then every key that is left empty, from the value's key upwards.
int DeleteValueIn(YREGHIVE hive, const std::string& path, const char* valuename, uint32_t* error) {
  // Looks before updating, so a value that is not there costs a read and no update.
  std::shared_ptr<const CRegHive> current = RegStoreRead(hive, error);
  if (!current)
    return 0;
  const CRegKey* found = current->FindKey(path);
  if (!found || !current->FindValue(*found, valuename)) {
    *error = YERR_FILE_NOT_FOUND;
    return 0;
  }
  return RegStoreUpdate(hive, 0,
                        [&](CRegHive& data, uint32_t* err) {
                          // Everything is looked up again: the hive may have changed since the
                          // read above, and pointers into that read-only copy must not be used on
                          // this one.
                          CRegKey* key = data.FindKey(path);
                          if (!key || !data.DeleteValue(*key, valuename)) {
                            *err = YERR_FILE_NOT_FOUND;
                            return 0;
                          }
                          std::string p = path;
                          // Climbs one level per turn: for A\B\C it tries A\B\C, then A\B, then A.
                          // It stops at the first key that is not empty or after the top one, so
                          // an emptied base key goes as well.
                          while (data.IsEmpty(p)) {
                            data.DeleteKey(p);
                            size_t cut = p.rfind('\\');
                            if (cut == std::string::npos)
                              break;
                            p.resize(cut);
                          }
                          return 1;
                        },
                        error);
}

// Unlike DeleteValueIn this removes only the named key and leaves its parents, even if they end up
// empty.
int DeleteKeyIn(YREGHIVE hive, const std::string& path, uint32_t* error) {
  std::shared_ptr<const CRegHive> current = RegStoreRead(hive, error);
  if (!current)
    return 0;
  if (!current->FindKey(path)) {
    *error = YERR_FILE_NOT_FOUND;
    return 0;
  }
  return RegStoreUpdate(hive, 0,
                        [&](CRegHive& data, uint32_t* err) {
                          if (!data.FindKey(path)) {
                            *err = YERR_FILE_NOT_FOUND;
                            return 0;
                          }
                          // The key was found just above, so a refusal here is reported as a key
                          // that is not empty.
                          if (!data.DeleteKey(path)) {
                            *err = YREG_ERR_NOT_EMPTY;
                            return 0;
                          }
                          return 1;
                        },
                        error);
}

// Runs a deletion in the user hive unless 0x04 and in the machine hive unless 0x01. The first
// failing hive's error wins when neither succeeds.
template <class F> int DeleteInHives(uint32_t flags, F&& deleteIn) {
  uint32_t userError = 0, machineError = 0;
  int user = 0, machine = 0;
  if (!(flags & YREG_MACHINE))
    user = deleteIn(YREGHIVE_USER, &userError);
  if (!(flags & YREG_SKIPMACHINE))
    machine = deleteIn(YREGHIVE_MACHINE, &machineError);
  // One success is enough: a value missing from the user hive but deleted from the machine hive
  // counts as deleted, and the last error is not touched.
  if (user || machine)
    return 1;
  if (userError)
    return YErrSetLastError(userError);
  // YERR_OPEN_FAILED is left for the case where the flags excluded both hives.
  return YErrSetLastError(machineError ? machineError : YERR_OPEN_FAILED);
}

// Tolerates data that is not four bytes long: extra bytes are ignored and missing ones count as
// zero, so on a little-endian machine the bytes 01 02 give 0x0201.
uint32_t DwordOf(const CRegValue& value) {
  uint32_t number = 0;
  if (!value.data.empty())
    memcpy(&number, value.data.data(), value.data.size() < 4 ? value.data.size() : 4);
  return number;
}

uint32_t ParseUnsigned(const char* text) {
  errno = 0;
  char* end = nullptr;
  // Base 0 takes the base from the prefix: "0x10" is 16, "010" is 8 and "10" is 10. Text without a
  // number gives 0.
  unsigned long long v = strtoull(text, &end, 0);
  const char* p = text;
  // Skips the same white space as strtoull does, to see whether the number has a minus sign.
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  // Has to come before the range check. strtoull turns "-2" into 0xFFFFFFFFFFFFFFFE, whose low
  // half 0xFFFFFFFE is the wanted result; the check below would make it 0xFFFFFFFF. A positive
  // "5000000000" does get that limit.
  if (*p == '-')
    return uint32_t(v);
  if (errno == ERANGE || v > 0xFFFFFFFFull)
    return 0xFFFFFFFFu;
  return uint32_t(v);
}

}  // namespace

int YRegGetBaseKey(uint32_t flags, char* buffer, size_t bufferChars) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(bufferChars, "bufferChars");
  const char* base = BaseKey(flags);
  // The terminator needs room too: the 16-character service base takes a buffer of 17. With
  // YREG_FULLPATH the result is an empty string.
  if (strlen(base) >= bufferChars)
    return YErrSetLastError(YREG_ERR_MORE_DATA);
  YStrCopy(buffer, base, bufferChars);
  return 1;
}

int YRegLoadData(const char* keyname, const char* valuename, uint32_t flags, uint32_t* type,
                 void* buffer, size_t buffersize, size_t* bytesRead) {
  YPARAMCHECK(keyname, "keyname");
  YPARAMCHECK(*keyname, "*keyname");
  YPARAMCHECK(valuename, "valuename");
  YPARAMCHECK(*valuename, "*valuename");
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(buffersize, "buffersize");
  // The outputs are set before the lookup, so after a failed one the caller sees the DWORD type
  // and 0 bytes.
  if (type)
    *type = YREG_TYPE_DWORD;
  if (bytesRead)
    *bytesRead = 0;
  CRegValue value;
  if (!QueryValue(keyname, valuename, flags, &value))
    return 0;
  // Data is never cut here. The buffer stays untouched and bytesRead gives the size needed, so the
  // caller can retry with a larger one.
  if (value.data.size() > buffersize) {
    if (bytesRead)
      *bytesRead = value.data.size();
    return YErrSetLastError(YREG_ERR_MORE_DATA);
  }
  if (!value.data.empty())
    memcpy(buffer, value.data.data(), value.data.size());
  if (type)
    *type = value.type;
  if (bytesRead)
    *bytesRead = value.data.size();
  return 1;
}

int YRegLoadString(const char* keyname, const char* valuename, uint32_t flags, char* buffer,
                   size_t bufferChars) {
  YPARAMCHECK(keyname, "keyname");
  YPARAMCHECK(*keyname, "*keyname");
  YPARAMCHECK(valuename, "valuename");
  YPARAMCHECK(*valuename, "*valuename");
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(bufferChars, "bufferChars");
  CRegValue value;
  if (!QueryValue(keyname, valuename, flags, &value))
    return 0;
  // Numbers are returned as decimal text; data of other types is treated as characters.
  if (value.type == YREG_TYPE_DWORD) {
    YStrPrintf(buffer, bufferChars, "%u", DwordOf(value));
    return 1;
  }
  // Text that is too long is cut and still counts as success: "hello" in a buffer of 4 becomes
  // "hel". Stored data may lack a terminator, so the length is bounded by the data size, and the
  // copy ends at the first zero byte if there is one.
  size_t n = value.data.size() < bufferChars - 1 ? value.data.size() : bufferChars - 1;
  const uint8_t* data = value.data.data();
  const void*    nul = n ? memchr(data, 0, n) : nullptr;
  if (nul)
    n = size_t(static_cast<const uint8_t*>(nul) - data);
  if (n)
    memcpy(buffer, data, n);
  buffer[n] = 0;
  return 1;
}

int YRegLoadValue(const char* keyname, const char* valuename, uint32_t flags, uint32_t* value) {
  YPARAMCHECK(keyname, "keyname");
  YPARAMCHECK(*keyname, "*keyname");
  YPARAMCHECK(valuename, "valuename");
  YPARAMCHECK(*valuename, "*valuename");
  YPARAMCHECK(value, "value");
  CRegValue found;
  if (!QueryValue(keyname, valuename, flags, &found))
    return 0;
  if (found.type == YREG_TYPE_DWORD) {
    *value = DwordOf(found);
  } else if (found.type == YREG_TYPE_STRING) {
    // The stored string may have no terminator, so up to 255 bytes are copied and terminated here
    // before parsing.
    char text[256];
    size_t n = found.data.size() < sizeof text - 1 ? found.data.size() : sizeof text - 1;
    if (n)
      memcpy(text, found.data.data(), n);
    text[n] = 0;
    *value = ParseUnsigned(text);
  }
  return 1;
}

int YRegSaveData(const char* keyname, const char* valuename, uint32_t flags, const void* data,
                 size_t bytes) {
  YPARAMCHECK(keyname, "keyname");
  YPARAMCHECK(*keyname, "*keyname");
  YPARAMCHECK(valuename, "valuename");
  YPARAMCHECK(*valuename, "*valuename");
  // A null pointer saves an empty value, whatever size was passed.
  if (!data)
    bytes = 0;
  uint32_t type = (flags & YREG_MULTISTRING) ? YREG_TYPE_MULTISTRING : YREG_TYPE_BINARY;
  return SaveValue(keyname, valuename, flags, type, data, bytes);
}

int YRegSaveString(const char* keyname, const char* valuename, uint32_t flags, const char* string) {
  YPARAMCHECK(keyname, "keyname");
  YPARAMCHECK(*keyname, "*keyname");
  YPARAMCHECK(valuename, "valuename");
  YPARAMCHECK(*valuename, "*valuename");
  YPARAMCHECK(string, "string");
  // The terminator is stored with the text, so "abc" takes 4 bytes and YRegLoadData reports 4.
  return SaveValue(keyname, valuename, flags, YREG_TYPE_STRING, string, strlen(string) + 1);
}

// Stores the four bytes in the machine's own order, the form DwordOf reads back.
int YRegSaveValue(const char* keyname, const char* valuename, uint32_t flags, uint32_t value) {
  YPARAMCHECK(keyname, "keyname");
  YPARAMCHECK(*keyname, "*keyname");
  YPARAMCHECK(valuename, "valuename");
  YPARAMCHECK(*valuename, "*valuename");
  return SaveValue(keyname, valuename, flags, YREG_TYPE_DWORD, &value, sizeof value);
}

int YRegDeleteValue(const char* keyname, const char* valuename, uint32_t flags) {
  YPARAMCHECK(keyname, "keyname");
  YPARAMCHECK(*keyname, "*keyname");
  YPARAMCHECK(valuename, "valuename");
  YPARAMCHECK(*valuename, "*valuename");
  std::string path;
  if (!KeyPath(keyname, flags, &path))
    return 0;
  // The same path is tried in each hive the flags allow, so without flags a user value and the
  // machine value behind it both go.
  return DeleteInHives(flags, [&](YREGHIVE hive, uint32_t* error) {
    return DeleteValueIn(hive, path, valuename, error);
  });
}

int YRegDeleteKey(const char* keyname, uint32_t flags) {
  YPARAMCHECK(keyname, "keyname");
  YPARAMCHECK(*keyname, "*keyname");
  std::string path;
  if (!KeyPath(keyname, flags, &path))
    return 0;
  // Can happen only with YREG_FULLPATH, since otherwise the base key is part of the path.
  if (path.empty())
    return YErrSetLastError(YERR_ACCESS_DENIED);   // the hive root itself
  return DeleteInHives(flags, [&](YREGHIVE hive, uint32_t* error) {
    return DeleteKeyIn(hive, path, error);
  });
}

// Lists one hive, the user's unless YREG_MACHINE is given, and does not merge the two as loads do.
// Every call reads the names afresh, so adding or deleting keys during a walk can shift the
// indexes.
int YRegEnumKey(const char* baseKeyName, uint32_t flags, uint32_t index, char* keyNameBuffer,
                size_t bufferChars) {
  YPARAMCHECK(baseKeyName, "baseKeyName");
  YPARAMCHECK(*baseKeyName, "*baseKeyName");
  YPARAMCHECK(keyNameBuffer, "keyNameBuffer");
  YPARAMCHECK(bufferChars, "bufferChars");
  std::string path;
  if (!KeyPath(baseKeyName, flags, &path))
    return 0;
  uint32_t error = 0;
  std::shared_ptr<const CRegHive> data = RegStoreRead(WriteHive(flags), &error);
  if (!data)
    return YErrSetLastError(error);
  // The hive root has an empty path and needs no key of its own to be listed.
  if (!path.empty() && !data->FindKey(path))
    return YErrSetLastError(YERR_FILE_NOT_FOUND);
  std::vector<std::string> names = data->SubKeyNames(path);
  if (index >= names.size())
    return YErrSetLastError(YREG_ERR_NO_MORE_ITEMS);
  // Counts the separator, and the >= leaves room for the terminator: "Opt" and "Video" make 9
  // characters and need a buffer of 10.
  if (strlen(baseKeyName) + 1 + names[index].size() >= bufferChars)
    return YErrSetLastError(YREG_ERR_MORE_DATA);   // a cut name would name another key
  // The name starts with the caller's own base name, so it can be passed back to these functions
  // with the same flags.
  YStrPrintf(keyNameBuffer, bufferChars, "%s\\%s", baseKeyName, names[index].c_str());
  return 1;
}

int YRegGetNumSubKeys(const char* keyName, uint32_t flags, uint32_t* numSubKeys) {
  // An empty name is allowed here, unlike in YRegEnumKey, and counts the keys directly below the
  // base key. On failure numSubKeys is left as it was.
  YPARAMCHECK(keyName, "keyName");
  YPARAMCHECK(numSubKeys, "numSubKeys");
  std::string path;
  if (!KeyPath(keyName, flags, &path))
    return 0;
  uint32_t error = 0;
  std::shared_ptr<const CRegHive> data = RegStoreRead(WriteHive(flags), &error);
  if (!data)
    return YErrSetLastError(error);
  if (!path.empty() && !data->FindKey(path))
    return YErrSetLastError(YERR_FILE_NOT_FOUND);
  *numSubKeys = uint32_t(data->SubKeyNames(path).size());
  return 1;
}

void YRegDestroy() { RegStoreForget(); }

void YRegSetStoreRoot(const char* userDir, const char* machineDir, uint32_t options) {
  RegStoreSetRoot(userDir, machineDir, options);
}

int YRegRenewPrivateStore() { return RegStoreRenewPrivate(); }

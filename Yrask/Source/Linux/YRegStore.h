// The settings store's file layer: one hive is one file holding every key of the hive with its
// values. Readers share the hive parsed from the current file, parsed again only when the file
// changes; writers take the store lock, read, change and replace the file through a temporary
// file and rename, so a reader or a crash only ever sees a whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum YREGHIVE { YREGHIVE_USER, YREGHIVE_MACHINE };

struct CRegValue {
  std::string          name;
  uint32_t             type;
  std::vector<uint8_t> data;
};

struct CRegKey {
  std::string            path;     // "\"-joined components below the hive root, never empty
  std::vector<CRegValue> values;
};

// A parsed hive. Paths given to it are normalised (no empty components) and compared without
// regard to ASCII case. Keys are kept in case-insensitive path order; every key's parents exist.
class CRegHive {
public:
  CRegKey*         FindKey      (const std::string& path);
  const CRegKey*   FindKey      (const std::string& path) const;
  CRegKey*         CreateKey    (const std::string& path);          // with its parents
  int              DeleteKey    (const std::string& path);          // 0 when it has subkeys
  const CRegValue* FindValue    (const CRegKey& key, const char* name) const;
  void             SetValue     (CRegKey& key, const char* name, uint32_t type,
                                 const void* data, size_t bytes);
  int              DeleteValue  (CRegKey& key, const char* name);
  int              IsEmpty      (const std::string& path);          // no values, no subkeys
  int              HasSubKeys   (const std::string& path) const;
  std::vector<std::string> SubKeyNames(const std::string& path) const;   // "" is the hive root

  int              Parse        (const uint8_t* data, size_t size);
  std::vector<uint8_t> Serialize() const;

private:
  std::vector<CRegKey> m_keys;
  size_t               LowerBound(const std::string& path) const;
};

// "\"-joined components of path with empty components dropped.
std::string RegNormalizePath(const char* path);

// The hive for reading, shared and unchanging. A missing file is an empty hive. Null and *error
// on failure (YREG_ERR_INVALID_DATA for a damaged file).
std::shared_ptr<const CRegHive> RegStoreRead(YREGHIVE hive, uint32_t* error);
// Hive files parsed since the start (tests).
uint32_t RegStoreParseCount();
// Drops the hives kept for readers, for good: later reads parse the file each time and keep
// nothing (the allocator's exit walk may read settings while it counts the blocks left).
void     RegStoreForget();

// Runs edit on the hive under the store lock; when edit returns 1 the changed hive replaces the
// file (synced to disk with flush). Returns edit's result, or 0 with *error when the store
// cannot be read or written; edit sets *error itself when it returns 0.
int RegStoreUpdate(YREGHIVE hive, int flush, const std::function<int(CRegHive&, uint32_t*)>& edit,
                   uint32_t* error);

void RegStoreSetRoot(const char* userDir, const char* machineDir, uint32_t options);
// 1 when the process has no private store or now has one of its own; 0 when it could not.
int  RegStoreRenewPrivate();

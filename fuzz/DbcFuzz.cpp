// Game data tables: the first byte picks one of the 107 record types, the rest is its file.
// Any bytes either load or are refused with a result; every string of a loaded table lies in
// its block and every index entry names a record. The tools' dump and rows-text parsers read
// the same bytes.
#include "FuzzLibrary.h"

#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct MemSource {
  const uint8_t* data;
  size_t         size;
  size_t         pos;
};

uint32_t ReadMem(void* source, void* buffer, uint32_t bytes) {
  MemSource* m = static_cast<MemSource*>(source);
  size_t     n = bytes < m->size - m->pos ? bytes : m->size - m->pos;
  memcpy(buffer, m->data + m->pos, n);
  m->pos += n;
  return (uint32_t)n;
}

// Reads every string of every record, so that the sanitizer sees each byte they cover.
size_t TouchStrings(const DBRECORDINFO& info, const DBTABLEDATA& table) {
  size_t total = 0;
  for (int32_t r = 0; r < table.numRecords; ++r) {
    const uint8_t* record = static_cast<const uint8_t*>(table.records) + (size_t)r * info.recordSize;
    for (uint32_t m = 0; m < info.numMembers; ++m) {
      const DBCOLUMN& c = info.columns[m];
      uint32_t        n = c.kind == DBCOL_STRING ? c.count : c.kind == DBCOL_LOCSTRING ? c.count * DB_NUM_LOCALES : 0;
      for (uint32_t i = 0; i < n; ++i) {
        size_t at = c.offset + (c.kind == DBCOL_STRING ? i * sizeof(const char*)
                                                       : (i / DB_NUM_LOCALES) * sizeof(DBLOCSTRING) + (i % DB_NUM_LOCALES) * sizeof(const char*));
        const char* text;
        memcpy(&text, record + at, sizeof text);
        total += strlen(text);
      }
    }
  }
  for (int32_t k = 0; k <= table.maxID; ++k)
    if (table.recordsById[k] && (table.recordsById[k] < table.records ||
                                 table.recordsById[k] >= static_cast<uint8_t*>(table.records) + (size_t)table.numRecords * info.recordSize))
      __builtin_trap();
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int s_started = (FuzzStartLibrary(), 1);
  (void)s_started;
  if (size < 1)
    return 0;
  const DBRECORDINFO& info = *ClientDBGetTableInfo(data[0] % CLIENTDB_NUM_TABLES);
  MemSource           source{data + 1, size - 1, 0};
  DBTABLEDATA         table;
  DBLOADSTATUS        status;
  if (ClientDBParseTable(info, ReadMem, &source, size - 1, &table, &status) == DBLOAD_OK) {
    volatile size_t sink = TouchStrings(info, table);
    (void)sink;
    ClientDBFreeTable(&table);
  }

  const DbcLayout*     layout = DbcFindLayout(info.fileName);
  std::vector<uint8_t> file(data + 1, data + size);
  std::string          text, error;
  DbcDumpRows(file, layout, &text, &error);
  DbcWriter writer(*layout);
  if (DbcParseRows(std::string(file.begin(), file.end()), &writer, &error) && writer.NumRows() < 1000)
    writer.Build();
  return 0;
}

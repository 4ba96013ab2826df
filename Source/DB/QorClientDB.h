// QorClientDB: one game data table (a "QDBC" file under DBFilesClient) loaded into an array of
// typed records with an index by key. Each record type describes its columns in file order
// (DB_KEYED / DB_ROWNUMBERED below); one type-free loader reads every table through that
// description. File layout, all little-endian:
//   20-byte header  "QDBC", record count, column count, row size, string block size
//   records         record count x row size
//   string block    NUL-terminated texts that string columns name by byte offset
// In memory the records and the string block share one allocation; the index is a second one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t DB_MAGIC        = 0x43424451;   // "QDBC" read as a little-endian word
constexpr uint32_t DB_HEADER_BYTES = 20;
constexpr int32_t  DB_NUM_LOCALES  = 8;
// Largest key a table may hold: bounds the index at 128 MiB.
constexpr int32_t  DB_MAX_KEY      = 0xFFFFFF;

// The locale slot (0 to 7) that localised fields are shown from; set by the glue screens.
extern int32_t g_localeIndex;

// ---- column description --------------------------------------------------------------------------
enum DBCOLKIND : uint8_t {
  DBCOL_INT,          // int32_t or uint32_t, 4 bytes
  DBCOL_FLOAT,        // IEEE single, 4 bytes
  DBCOL_STRING,       // 4-byte offset into the string block -> const char*
  DBCOL_BYTE,         // 1 byte; a following 4-byte member starts at the next multiple of 4 in memory
  DBCOL_LOCSTRING,    // 9 columns: 8 strings (one per locale slot) + a uint32 flags word
};

// A localised text: one string per locale slot and the flags word as read.
struct DBLOCSTRING {
  const char*  m_text[DB_NUM_LOCALES];
  uint32_t     m_flags;

  const char*  operator[](int32_t slot) const   { return m_text[slot]; }
  // The text of the slot g_localeIndex.
  const char*  Get() const                      { return m_text[g_localeIndex & (DB_NUM_LOCALES - 1)]; }
};

// One member of a record: `count` consecutive columns of one kind (an array member when > 1).
struct DBCOLUMN {
  DBCOLKIND    kind;
  uint16_t     count;
  uint32_t     offset;      // of the member in the record
};

struct DBRECORDINFO {
  const char*      typeName;         // "SpellRec": the console's "Error reading SpellRec"
  const char*      fileName;         // "DBFilesClient\Spell.dbc"
  uint32_t         numColumns;       // the file's column count
  uint32_t         rowSize;          // the file's bytes per row
  uint32_t         recordSize;       // sizeof the record in memory
  int32_t          rowIndexOffset;   // of m_RowIndex in a row-numbered type, -1: keyed by m_ID
  const DBCOLUMN*  columns;
  uint32_t         numMembers;
};

// A loaded table without its type; QorClientDB<T> holds the same fields typed.
struct DBTABLEDATA {
  void*        records       = nullptr;   // records, then the string block, in one block
  int32_t      numRecords    = 0;
  void**       recordsById   = nullptr;   // maxID + 1 entries, null for keys without a record
  int32_t      maxID         = -1;
  int32_t      negativeKeys  = 0;         // records left out of the index
};

// What a parse found; the loader turns each failure into its fatal report.
enum DBLOADRESULT {
  DBLOAD_OK,
  DBLOAD_EMPTY,          // another magic, or no records: the table stays empty, silently
  DBLOAD_COLUMNS,        // column count differs (found, expected)
  DBLOAD_ROWSIZE,        // row size differs (found, expected)
  DBLOAD_SHORTROWS,      // the rows run past the end of the file (row: the first incomplete one)
  DBLOAD_STRINGS,        // string block short, not NUL-terminated, or an offset outside it
  DBLOAD_KEY,            // a key above DB_MAX_KEY (key)
};

struct DBLOADSTATUS {
  DBLOADRESULT result   = DBLOAD_OK;
  int32_t      found    = 0;
  int32_t      expected = 0;
  int32_t      row      = 0;
  int32_t      key      = 0;
};

// Reads up to `bytes` at the source's position; returns the bytes read.
typedef uint32_t (*DBREADPROC)(void* source, void* buffer, uint32_t bytes);

// An in-memory row source of ClientDBReadRecord.
struct DBCURSOR {
  const uint8_t* data;
  uint32_t       size;
  uint32_t       pos;
};

// ---- loader --------------------------------------------------------------------------------------
// Loads the table from info.fileName through the file facade. A missing file, a wrong column
// count or row size, a short file, a bad string block or a key out of range is fatal; another
// magic or 0 records leaves `table` empty.
void         ClientDBLoadTable (const DBRECORDINFO& info, DBTABLEDATA* table);
// The parse behind ClientDBLoadTable, with every failure returned: reads the header, then the
// rows and the string block with one read, decodes the records in place and builds the index.
// `fileSize` bounds every size in the header before anything is allocated.
DBLOADRESULT ClientDBParseTable(const DBRECORDINFO& info, DBREADPROC read, void* source,
                                uint64_t fileSize, DBTABLEDATA* table, DBLOADSTATUS* status);
void         ClientDBFreeTable (DBTABLEDATA* table);
// Decodes one row at the cursor. Every string member starts at the shared empty string; with no
// string block they stay there. A short row prints "Error reading <type>" and fails, and so
// does an offset outside the block.
bool         ClientDBReadRecord(const DBRECORDINFO& info, void* record, DBCURSOR* in,
                                const char* strings, uint32_t stringBytes);
const char*  ClientDBEmptyString();

// ---- QorClientDB<T> ------------------------------------------------------------------------------
template <class T>
class QorClientDB {
public:
                QorClientDB()                      = default;
                QorClientDB(const QorClientDB&)    = delete;
  QorClientDB&  operator=(const QorClientDB&)      = delete;
                ~QorClientDB()                     { Unload(); }

  void          Load();
  void          Unload();

  // Null for a key without a record, outside 0..maxID, or while the table is not loaded.
  T*            GetRecord(int32_t id) const        { return (uint32_t)id < (uint32_t)(m_maxID + 1) ? m_recordsById[id] : nullptr; }
  T*            GetRecordByIndex(int32_t index) const { return (uint32_t)index < (uint32_t)m_numRecords ? m_records + index : nullptr; }
  int32_t       GetNumRecords() const              { return m_numRecords; }
  int32_t       GetMaxID() const                   { return m_maxID; }
  int32_t       IsLoaded() const                   { return m_loaded; }

private:
  T*            m_records      = nullptr;
  int32_t       m_numRecords   = 0;
  T**           m_recordsById  = nullptr;
  int32_t       m_maxID        = -1;
  int32_t       m_loaded       = 0;
};

template <class T>
void QorClientDB<T>::Load() {
  Unload();
  DBTABLEDATA table;
  ClientDBLoadTable(T::Info(), &table);
  if (!table.records)
    return;
  m_records     = static_cast<T*>(table.records);
  m_numRecords  = table.numRecords;
  m_recordsById = reinterpret_cast<T**>(table.recordsById);
  m_maxID       = table.maxID;
  m_loaded      = 1;
}

template <class T>
void QorClientDB<T>::Unload() {
  if (!m_loaded)
    return;
  // Records are plain: nothing to destroy.
  DBTABLEDATA table;
  table.records     = m_records;
  table.recordsById = reinterpret_cast<void**>(m_recordsById);
  ClientDBFreeTable(&table);
  m_records     = nullptr;
  m_numRecords  = 0;
  m_recordsById = nullptr;
  m_maxID       = -1;
  m_loaded      = 0;
}

// ---- describing a record type --------------------------------------------------------------------
// Inside the struct: the record type's interface.
#define DB_RECORD(T)                                                                              \
  static const DBRECORDINFO& Info();                                                              \
  static const char* GetFilename() { return Info().fileName; }                                    \
  bool Read(DBCURSOR* in, const char* strings, uint32_t stringBytes) {                            \
    return ClientDBReadRecord(Info(), this, in, strings, stringBytes);                            \
  }

// After the struct: its file and columns, checked at compile time against the stated column
// count and row size. Each DB_<KIND>(member) names one member in file order.
#define DB_KEYED(T, FILE, COLUMNS, ROWBYTES, ...)                                                  \
  static_assert(offsetof(T, m_ID) == 0 && std::is_same_v<decltype(T::m_ID), int32_t>,             \
                #T ": the key m_ID comes first");                                                 \
  DB_RECORD_INFO(T, FILE, COLUMNS, ROWBYTES, -1, __VA_ARGS__)

// A row-numbered type: m_RowIndex follows the file's columns and holds the row number.
#define DB_ROWNUMBERED(T, FILE, COLUMNS, ROWBYTES, ...)                                            \
  static_assert(std::is_same_v<decltype(T::m_RowIndex), int32_t>, #T ": m_RowIndex is int32_t");  \
  DB_RECORD_INFO(T, FILE, COLUMNS, ROWBYTES, (int32_t)offsetof(T, m_RowIndex), __VA_ARGS__)

#define DB_INT(m)        DBIntColumn<decltype(R::m)>(offsetof(R, m))
#define DB_FLOAT(m)      DBFloatColumn<decltype(R::m)>(offsetof(R, m))
#define DB_STRING(m)     DBStringColumn<decltype(R::m)>(offsetof(R, m))
#define DB_BYTE(m)       DBByteColumn<decltype(R::m)>(offsetof(R, m))
#define DB_LOCSTRING(m)  DBLocColumn<decltype(R::m)>(offsetof(R, m))

#define DB_RECORD_INFO(T, FILE, COLUMNS, ROWBYTES, ROWINDEX, ...)                                 \
  inline const DBRECORDINFO& T::Info() {                                                          \
    using R = T;                                                                                  \
    static constexpr DBCOLUMN s_columns[] = {__VA_ARGS__};                                        \
    static_assert(DBCountColumns(s_columns) == COLUMNS, #T ": column count");                    \
    static_assert(DBCountRowBytes(s_columns) == ROWBYTES, #T ": row size");                      \
    static_assert(DBMembersPacked(s_columns, sizeof(T), ROWINDEX), #T ": members and layout");   \
    static constexpr DBRECORDINFO s_info = {#T, "DBFilesClient\\" FILE, COLUMNS, ROWBYTES,       \
                                            sizeof(T), ROWINDEX, s_columns,                       \
                                            sizeof(s_columns) / sizeof(s_columns[0])};            \
    return s_info;                                                                                \
  }

// ---- compile-time helpers of the macros ---------------------------------------------------------------
template <class M, class E>
constexpr DBCOLUMN DBMakeColumn(DBCOLKIND kind, size_t offset) {
  return {kind, uint16_t(sizeof(M) / sizeof(E)), uint32_t(offset)};
}
template <class M> constexpr DBCOLUMN DBIntColumn(size_t offset) {
  using E = std::remove_extent_t<M>;
  static_assert(std::is_same_v<E, int32_t> || std::is_same_v<E, uint32_t>, "an integer column is int32_t or uint32_t");
  return DBMakeColumn<M, E>(DBCOL_INT, offset);
}
template <class M> constexpr DBCOLUMN DBFloatColumn(size_t offset) {
  static_assert(std::is_same_v<std::remove_extent_t<M>, float>, "a float column is float");
  return DBMakeColumn<M, float>(DBCOL_FLOAT, offset);
}
template <class M> constexpr DBCOLUMN DBStringColumn(size_t offset) {
  static_assert(std::is_same_v<std::remove_extent_t<M>, const char*>, "a string column is const char*");
  return DBMakeColumn<M, const char*>(DBCOL_STRING, offset);
}
template <class M> constexpr DBCOLUMN DBByteColumn(size_t offset) {
  static_assert(std::is_same_v<std::remove_extent_t<M>, uint8_t>, "a byte column is uint8_t");
  return DBMakeColumn<M, uint8_t>(DBCOL_BYTE, offset);
}
template <class M> constexpr DBCOLUMN DBLocColumn(size_t offset) {
  static_assert(std::is_same_v<std::remove_extent_t<M>, DBLOCSTRING>, "a localised column is DBLOCSTRING");
  return DBMakeColumn<M, DBLOCSTRING>(DBCOL_LOCSTRING, offset);
}

constexpr uint32_t DBColumnsOf(DBCOLKIND kind)    { return kind == DBCOL_LOCSTRING ? 9 : 1; }
constexpr uint32_t DBFileBytesOf(DBCOLKIND kind)  { return kind == DBCOL_BYTE ? 1 : kind == DBCOL_LOCSTRING ? 36 : 4; }
constexpr uint32_t DBMemBytesOf(DBCOLKIND kind) {
  return kind == DBCOL_BYTE ? 1 : kind == DBCOL_STRING ? sizeof(const char*) : kind == DBCOL_LOCSTRING ? sizeof(DBLOCSTRING) : 4;
}
constexpr uint32_t DBMemAlignOf(DBCOLKIND kind) {
  return kind == DBCOL_BYTE ? 1 : kind == DBCOL_STRING ? alignof(const char*) : kind == DBCOL_LOCSTRING ? alignof(DBLOCSTRING) : 4;
}

template <size_t N> constexpr uint32_t DBCountColumns(const DBCOLUMN (&columns)[N]) {
  uint32_t n = 0;
  for (const DBCOLUMN& c : columns)
    n += c.count * DBColumnsOf(c.kind);
  return n;
}
template <size_t N> constexpr uint32_t DBCountRowBytes(const DBCOLUMN (&columns)[N]) {
  uint32_t n = 0;
  for (const DBCOLUMN& c : columns)
    n += c.count * DBFileBytesOf(c.kind);
  return n;
}
// Members follow each other at their natural alignment with nothing undescribed in between,
// m_RowIndex (if any) comes next, and the record ends there (rounded to its alignment).
template <size_t N> constexpr bool DBMembersPacked(const DBCOLUMN (&columns)[N], size_t recordSize, int32_t rowIndex) {
  uint32_t end = 0, align = 4;
  for (const DBCOLUMN& c : columns) {
    uint32_t a = DBMemAlignOf(c.kind);
    if (c.offset != (end + a - 1) / a * a)
      return false;
    end   = c.offset + c.count * DBMemBytesOf(c.kind);
    align = a > align ? a : align;
  }
  if (rowIndex >= 0) {
    if ((uint32_t)rowIndex != (end + 3) / 4 * 4)
      return false;
    end = rowIndex + 4;
  }
  return recordSize == (end + align - 1) / align * align;
}

// DbcWrite: the game data table writer of the tools and tests (never linked into the client).
// A layout names a table's columns (layouts.txt, built in); a DbcWriter fills rows by column
// index or by field name, keeps one copy of each text in the string block ("" at offset 0) and
// writes the "QDBC" file. Its raw options damage a file on purpose (wrong header words, a block
// without its final NUL, a cut end, an offset as given) for the loader's hostile-file tests.
// The text form of rows (the tool's write and dump) is one row a line:
//   FIELD=VALUE  FIELD[ELEMENT]=VALUE  #COLUMN=VALUE
// VALUE: a number (decimal, 0x hex, negative, float), a "text" with \" \\ \n \t escapes, or
// @OFFSET for a string column's raw offset. A localised field's elements are its 8 locale
// slots and then the flags word (element 8). Columns not given are 0 or "". A line whose
// first word begins with '#' and no digit is a comment.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// ---- layouts ---------------------------------------------------------------------------------
// Column kinds; a localised field (L) spans 8 string columns and one flags column (u).
constexpr char DBCK_INT    = 'i';
constexpr char DBCK_UINT   = 'u';
constexpr char DBCK_FLOAT  = 'f';
constexpr char DBCK_STRING = 's';
constexpr char DBCK_BYTE   = 'b';
constexpr char DBCK_LOC    = 'L';

struct DbcField {
  std::string name;
  char        kind        = DBCK_INT;
  uint32_t    count       = 1;     // array length
  uint32_t    firstColumn = 0;
  uint32_t    Columns() const      { return count * (kind == DBCK_LOC ? 9 : 1); }
};

struct DbcLayout {
  std::string           file;              // "Spell.dbc"
  uint32_t              columns  = 0;
  uint32_t              rowBytes = 0;
  std::vector<DbcField> fields;
  std::vector<char>     columnKinds;       // per column: i u f s b
  std::vector<uint32_t> columnOffsets;     // per column: byte offset in the row
  std::vector<uint32_t> columnField;       // per column: index into fields

  // -1 for an unknown name or an element past the field.
  int                   Column(const std::string& name, uint32_t element = 0) const;
  // "Name" or "Name[3]" for a column.
  std::string           ColumnName(uint32_t column) const;
};

// One line "FILE COLUMNS ROWBYTES FIELD..."; the fields must add up to both numbers.
bool                          DbcParseLayout (const std::string& line, DbcLayout* layout, std::string* error);
bool                          DbcParseLayouts(const std::string& text, std::vector<DbcLayout>* layouts,
                                              std::string* error);
// layouts.txt as built into the tools.
const std::string&            DbcLayoutsText();
const std::vector<DbcLayout>& DbcBuiltinLayouts();
// By file name ignoring case, with or without ".dbc"; null when unknown.
const DbcLayout*              DbcFindLayout(const std::string& file);

// ---- writer ----------------------------------------------------------------------------------
struct DbcCell {
  uint32_t    bits     = 0;        // numbers, bytes, raw offsets
  bool        isText   = false;
  std::string text;
};

class DbcRow {
public:
  explicit    DbcRow(const DbcLayout* layout);

  // Integer or flags columns (and, as a raw offset, string columns).
  DbcRow&     Int   (uint32_t column, int64_t value);
  DbcRow&     Float (uint32_t column, float value);
  DbcRow&     Byte  (uint32_t column, uint8_t value);
  DbcRow&     String(uint32_t column, const std::string& text);
  // The same by field name and element; an unknown name aborts with a message.
  DbcRow&     Int   (const std::string& field, uint32_t element, int64_t value);
  DbcRow&     Float (const std::string& field, uint32_t element, float value);
  DbcRow&     Byte  (const std::string& field, uint32_t element, uint8_t value);
  DbcRow&     String(const std::string& field, uint32_t element, const std::string& text);
  DbcRow&     Int   (const std::string& field, int64_t value)            { return Int(field, 0, value); }
  DbcRow&     Float (const std::string& field, float value)              { return Float(field, 0, value); }
  DbcRow&     String(const std::string& field, const std::string& text)  { return String(field, 0, text); }

  const DbcCell& Cell(uint32_t column) const                           { return m_cells[column]; }

private:
  uint32_t    Named(const std::string& field, uint32_t element) const;
  DbcCell&    Checked(uint32_t column, const char* kinds);

  const DbcLayout*     m_layout;
  std::vector<DbcCell> m_cells;
};

// Damage applied when the file is built.
struct DbcRawOptions {
  std::optional<uint32_t> magic;
  std::optional<uint32_t> recordCount;
  std::optional<uint32_t> columnCount;
  std::optional<uint32_t> rowSize;
  std::optional<uint32_t> stringBlockSize;
  bool                    noFinalNul = false;   // the block's last byte (a NUL) is left out
  uint32_t                cut        = 0;       // bytes cut from the end of the file
  std::vector<uint8_t>    append;               // bytes after the string block
};

class DbcWriter {
public:
  explicit              DbcWriter(const DbcLayout& layout);

  DbcRow&               AddRow();
  size_t                NumRows() const               { return m_rows.size(); }
  DbcRow&               Row(size_t index)             { return m_rows[index]; }
  DbcRawOptions&        Raw()                         { return m_raw; }
  const DbcLayout&      Layout() const                { return *m_layout; }

  std::vector<uint8_t>  Build() const;
  bool                  Write(const std::string& path, std::string* error = nullptr) const;

private:
  // Shared, so that rows keep their layout when the writer is copied or moved.
  std::shared_ptr<const DbcLayout> m_layout;
  std::vector<DbcRow>   m_rows;
  DbcRawOptions         m_raw;
};

// ---- rows as text ----------------------------------------------------------------------------
// Adds the rows of a rows text to the writer; false with *error naming the line.
bool        DbcParseRows(const std::string& text, DbcWriter* writer, std::string* error);
// A table file as rows text (with a comment header); a file that does not match its layout,
// or without one, is shown column by column as 32-bit words. False for a file that is not a
// table or is cut short.
bool        DbcDumpRows(const std::vector<uint8_t>& file, const DbcLayout* layout, std::string* out,
                        std::string* error);

// ---- the start-up set ------------------------------------------------------------------------
// Every built-in layout as a file, named "DBFilesClient\<File>"; the tables with sample rows
// (tools/dbc/sample/<File base>.txt) hold them, the rest are empty.
bool        DbcSampleSet(std::map<std::string, std::vector<uint8_t>>* files, std::string* error);
// Writes the start-up set under dir/DBFilesClient/.
bool        DbcWriteSampleSet(const std::string& dir, std::string* error);
// The built-in sample rows by file base name ("Resistances").
const std::map<std::string, std::string>& DbcSampleRows();

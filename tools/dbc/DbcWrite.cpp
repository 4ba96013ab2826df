/*
 * Turns text descriptions of tables into binary table files and back. The layout text is parsed
 * once into a cached list; a layout tells DbcWriter and its rows the kind and place of each
 * column. DbcParseRows fills a writer from text, Build makes the header, rows and shared string
 * block, and DbcDumpRows prints a file in the same row syntax. The sample set runs the embedded
 * row texts through this path, one file per layout. Bad input text comes back as false with a
 * message, while wrong column use from code ends the process through Misuse.
 */
#include "DbcWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Generated from layouts.txt and sample/*.txt (DbcEmbed.cmake).
extern const char* const g_dbcLayoutsText;
// name is the table's base name without an extension: DbcSampleSet looks it up by the layout's
// file name less its last four characters.
struct DbcEmbeddedFile {
  const char* name;
  const char* text;
};
extern const DbcEmbeddedFile g_dbcSampleFiles[];
extern const size_t          g_dbcNumSampleFiles;

namespace {

// PutU32 writes the low byte first, so the file starts with 51 44 42 43, which reads as the
// letters in order.
constexpr uint32_t MAGIC = 0x43424451;   // "QDBC"

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  return s;
}

// For mistakes in calling code or built-in data rather than in a user's text. It does not return,
// so callers carry on without an error path.
[[noreturn]] void Misuse(const std::string& what) {
  fprintf(stderr, "DbcWriter: %s\n", what.c_str());
  abort();
}

uint32_t KindBytes(char kind) { return kind == DBCK_BYTE ? 1 : 4; }

// Takes plain digits, with no sign or blanks. Nine digits at most means 999999999 at most, which
// fits 32 bits, so stoul cannot throw.
bool ParseCount(const std::string& text, uint32_t* value) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), ::isdigit))
    return false;
  *value = (uint32_t)std::stoul(text);
  return true;
}

// "Name:k" or "Name:k*n".
bool ParseField(const std::string& token, DbcField* field) {
  size_t colon = token.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= token.size())
    return false;
  field->name = token.substr(0, colon);
  field->kind = token[colon + 1];
  if (!strchr("iufsbL", field->kind))
    return false;
  // A field without "*n" is a single element. With it, "Stat:i*5" gives count 5, and a count of 0
  // is refused.
  field->count = 1;
  if (colon + 2 == token.size())
    return true;
  return token[colon + 2] == '*' && ParseCount(token.substr(colon + 3), &field->count) && field->count > 0;
}

// Expands fields into flat per-column tables, packed without padding. A DBCK_LOC element makes
// nine columns, eight strings and a number. The fields A:b B:i C:L give column 0 at offset 0,
// column 1 at offset 1 and columns 2 to 10 at offsets 5 to 37, a row of 41 bytes.
void LayOutColumns(DbcLayout* layout) {
  uint32_t offset = 0;
  for (uint32_t f = 0; f < layout->fields.size(); ++f) {
    DbcField& field   = layout->fields[f];
    field.firstColumn = (uint32_t)layout->columnKinds.size();
    for (uint32_t e = 0; e < field.count; ++e) {
      uint32_t n = field.kind == DBCK_LOC ? 9 : 1;
      for (uint32_t i = 0; i < n; ++i) {
        char kind = field.kind == DBCK_LOC ? (i < 8 ? DBCK_STRING : DBCK_UINT) : field.kind;
        layout->columnKinds.push_back(kind);
        layout->columnOffsets.push_back(offset);
        layout->columnField.push_back(f);
        offset += KindBytes(kind);
      }
    }
  }
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(v >> (8 * i)));
}

// The cast keeps a top byte of 128 or more from being shifted into the sign bit of an int.
uint32_t GetU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// ---- rows text -------------------------------------------------------------------------------
struct Lexer {
  // A reference, so the line must outlive the lexer.
  const std::string& line;
  size_t             pos = 0;

  void SkipBlanks() {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r'))
      ++pos;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos >= line.size();
  }
  // A quoted text at pos (after the opening quote).
  bool Quoted(std::string* out) {
    // Leaves pos just after the closing quote. False means the line ended first, also when it
    // ended right after a backslash.
    while (pos < line.size()) {
      char c = line[pos++];
      if (c == '"')
        return true;
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (pos >= line.size())
        return false;
      char e = line[pos++];
      out->push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
    }
    return false;
  }
  std::string Word() {
    size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r')
      ++pos;
    return line.substr(start, pos - start);
  }
};

// Gives the cell's 32-bit pattern whatever the kind: a float's own bits, or the integer cut to 32
// bits. The whole text has to be used up, so "12x" fails.
bool ParseNumber(const std::string& text, char kind, uint32_t* bits) {
  if (text.empty())
    return false;
  char* end = nullptr;
  if (kind == DBCK_FLOAT) {
    float f = strtof(text.c_str(), &end);
    memcpy(bits, &f, 4);
    return !*end;
  }
  // strtoll sets errno on overflow but does not clear it, so an old error would otherwise be taken
  // for a new one.
  errno           = 0;
  // Base 0 accepts 0x1F and reads a leading zero as octal, so 010 is 8. The range below spans
  // signed and unsigned 32-bit values: -1 and 4294967295 both give 0xFFFFFFFF.
  long long value = strtoll(text.c_str(), &end, 0);
  if (*end || errno || value < INT32_MIN || value > (long long)UINT32_MAX)
    return false;
  if (kind == DBCK_BYTE && (value < 0 || value > 255))
    return false;
  *bits = (uint32_t)value;
  return true;
}

// One "target=value" token of a row.
bool ParseAssignment(Lexer& lex, const DbcLayout& layout, DbcRow& row, std::string* error) {
  // The search for '=' can run into a later token: in "Foo Bar=1" the target becomes "Foo Bar".
  // The blank in it shows that Foo has no value, and the error names Foo.
  size_t      eq     = lex.line.find('=', lex.pos);
  std::string target = eq == std::string::npos ? std::string() : lex.line.substr(lex.pos, eq - lex.pos);
  if (target.empty() || target.find_first_of(" \t") != std::string::npos) {
    *error = "expected FIELD=VALUE at \"" + lex.Word() + "\"";
    return false;
  }
  lex.pos        = eq + 1;
  int      column = -1;
  uint32_t index  = 0;
  // Three ways to name a column: #5 by number, Name for a field's first column, and Name[2] for a
  // later one. column stays -1 when none of them fits, which gives the unknown column error.
  if (target[0] == '#') {
    if (ParseCount(target.substr(1), &index) && index < layout.columns)
      column = (int)index;
  } else {
    size_t bracket = target.find('[');
    if (bracket == std::string::npos)
      column = layout.Column(target, 0);
    else if (target.back() == ']' && ParseCount(target.substr(bracket + 1, target.size() - bracket - 2), &index))
      column = layout.Column(target.substr(0, bracket), index);
  }
  if (column < 0) {
    *error = "unknown column " + target;
    return false;
  }
  char kind = layout.columnKinds[column];
  if (lex.pos < lex.line.size() && lex.line[lex.pos] == '"') {
    ++lex.pos;
    std::string text;
    if (kind != DBCK_STRING || !lex.Quoted(&text)) {
      *error = kind == DBCK_STRING ? "unterminated text for " + target : target + " is not a string column";
      return false;
    }
    row.String((uint32_t)column, text);
    return true;
  }
  std::string value = lex.Word();
  uint32_t    bits  = 0;
  // On a string column "@12" sets the raw offset 12 instead of a text. A bare word or number there
  // is refused, so a forgotten quote is reported.
  bool        raw   = kind == DBCK_STRING && !value.empty() && value[0] == '@';
  if (!ParseNumber(raw ? value.substr(1) : value, raw ? DBCK_UINT : kind, &bits) || (kind == DBCK_STRING && !raw)) {
    *error = "bad value " + value + " for " + target;
    return false;
  }
  if (kind == DBCK_BYTE)
    row.Byte((uint32_t)column, (uint8_t)bits);
  else if (kind == DBCK_FLOAT) {
    // bits holds the float's pattern, so it is copied back byte for byte; a cast would convert the
    // pattern as if it were a number.
    float f;
    memcpy(&f, &bits, 4);
    row.Float((uint32_t)column, f);
  } else {
    row.Int((uint32_t)column, (int64_t)bits);
  }
  return true;
}

// The reverse of Lexer::Quoted: the quote, backslash, newline and tab are escaped so that a text
// stays on one line and reads back unchanged.
std::string Quote(const char* text, size_t size) {
  std::string out = "\"";
  for (size_t i = 0; i < size; ++i) {
    char c = text[i];
    if (c == '"' || c == '\\')
      out += '\\', out += c;
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out + "\"";
}

std::string FormatValue(char kind, const uint8_t* cell, const char* strings, uint32_t stringBytes) {
  char     text[64];
  uint32_t bits = kind == DBCK_BYTE ? cell[0] : GetU32(cell);
  switch (kind) {
    case DBCK_INT:
      snprintf(text, sizeof text, "%d", (int32_t)bits);
      return text;
    case DBCK_FLOAT: {
      float f;
      memcpy(&f, &bits, 4);
      // Nine significant digits are enough to restore a 32-bit float exactly.
      snprintf(text, sizeof text, "%.9g", f);
      // A whole number keeps a '.' so that it reads back as a float.
      if (!strpbrk(text, ".eEn"))
        strcat(text, ".0");
      return text;
    }
    case DBCK_STRING:
      // The offset has to lie in the block and a terminator has to follow before its end, or
      // strlen would run past it. Otherwise the offset is printed as "@n", which ParseAssignment
      // takes back as a raw offset.
      if (bits < stringBytes && memchr(strings + bits, 0, stringBytes - bits))
        return Quote(strings + bits, strlen(strings + bits));
      snprintf(text, sizeof text, "@%u", bits);
      return text;
    default:
      snprintf(text, sizeof text, "%u", bits);
      return text;
  }
}

// Tells DbcDumpRows which cells it may leave out, because a new row already has these values. A
// string offset outside the block does not count as default and is shown, and so is a float of
// -0.0, whose bits are not zero.
bool IsDefault(char kind, const uint8_t* cell, const char* strings, uint32_t stringBytes) {
  uint32_t bits = kind == DBCK_BYTE ? cell[0] : GetU32(cell);
  if (kind == DBCK_STRING)
    return bits < stringBytes && strings[bits] == 0;
  return bits == 0;
}

// Built-in text that does not parse ends the process, so users of the list need not handle a
// failure.
std::vector<DbcLayout> ParseBuiltin() {
  std::vector<DbcLayout> layouts;
  std::string            error;
  if (!DbcParseLayouts(DbcLayoutsText(), &layouts, &error))
    Misuse("built-in layouts.txt: " + error);
  return layouts;
}

}  // namespace

// ---- layouts ---------------------------------------------------------------------------------
int DbcLayout::Column(const std::string& name, uint32_t element) const {
  // Names match without regard to case, and the first match decides: an element beyond that field
  // gives -1 without a look at later fields. element counts columns from the field's first one, so
  // in a DBCK_LOC field 8 is the number after the eight strings.
  for (const DbcField& f : fields)
    if (Lower(f.name) == Lower(name))
      return element < f.Columns() ? int(f.firstColumn + element) : -1;
  return -1;
}

// Gives a name that Column and the row text accept again: plain for a field of one column, with an
// index otherwise. column must be within the layout.
std::string DbcLayout::ColumnName(uint32_t column) const {
  const DbcField& f = fields[columnField[column]];
  if (f.Columns() == 1)
    return f.name;
  return f.name + "[" + std::to_string(column - f.firstColumn) + "]";
}

// Reads a line such as "X.dbc 2 8 ID:i Name:s". The stated column count and row size are checked
// against what the fields add up to, here 2 columns of 4 bytes each, so a forgotten or mistyped
// field is reported.
bool DbcParseLayout(const std::string& line, DbcLayout* layout, std::string* error) {
  std::istringstream in(line);
  std::string        columns, rowBytes, token;
  *layout = DbcLayout();
  if (!(in >> layout->file >> columns >> rowBytes) || !ParseCount(columns, &layout->columns) ||
      !ParseCount(rowBytes, &layout->rowBytes)) {
    *error = "expected FILE COLUMNS ROWBYTES: " + line;
    return false;
  }
  while (in >> token) {
    DbcField field;
    if (!ParseField(token, &field)) {
      *error = layout->file + ": bad field " + token;
      return false;
    }
    layout->fields.push_back(field);
  }
  // Must come before the check below, which counts the column kinds it fills in.
  LayOutColumns(layout);
  uint32_t bytes = 0;
  for (char k : layout->columnKinds)
    bytes += KindBytes(k);
  if (layout->columnKinds.size() != layout->columns || bytes != layout->rowBytes) {
    *error = layout->file + ": the fields make " + std::to_string(layout->columnKinds.size()) + " columns of " +
             std::to_string(bytes) + " bytes, the line says " + columns + " of " + rowBytes;
    return false;
  }
  return true;
}

bool DbcParseLayouts(const std::string& text, std::vector<DbcLayout>* layouts, std::string* error) {
  std::istringstream in(text);
  std::string        line;
  // Clears the list first. On a bad line the layouts parsed before it stay in the list, so a
  // caller should go by the return value.
  layouts->clear();
  while (std::getline(in, line)) {
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#')
      continue;
    DbcLayout layout;
    if (!DbcParseLayout(line, &layout, error))
      return false;
    layouts->push_back(std::move(layout));
  }
  return true;
}

const std::string& DbcLayoutsText() {
  static const std::string s_text = g_dbcLayoutsText;
  return s_text;
}

// Parsed on first use and then kept until the program ends, so the pointers DbcFindLayout hands
// out stay valid.
const std::vector<DbcLayout>& DbcBuiltinLayouts() {
  static const std::vector<DbcLayout> s_layouts = ParseBuiltin();
  return s_layouts;
}

// Drops the folder and the case and adds a missing extension, so "DBFilesClient\Map.dbc",
// "Map.dbc" and "map" all search for map.dbc. Gives null when no layout has that name.
const DbcLayout* DbcFindLayout(const std::string& file) {
  std::string name = Lower(file);
  size_t      cut  = name.find_last_of("\\/");
  if (cut != std::string::npos)
    name = name.substr(cut + 1);
  // The length test comes first because size() - 4 would wrap around for a shorter name.
  if (name.size() < 4 || name.compare(name.size() - 4, 4, ".dbc") != 0)
    name += ".dbc";
  for (const DbcLayout& layout : DbcBuiltinLayouts())
    if (Lower(layout.file) == name)
      return &layout;
  return nullptr;
}

// ---- rows ------------------------------------------------------------------------------------
DbcRow::DbcRow(const DbcLayout* layout) : m_layout(layout), m_cells(layout->columns) {
  // String cells start as empty text, which Build turns into offset 0.
  for (uint32_t c = 0; c < layout->columns; ++c)
    m_cells[c].isText = layout->columnKinds[c] == DBCK_STRING;
}

// The setters that take a column number pass through here, so a wrong number or kind stops at the
// call instead of ending up in the file. kinds lists the kind letters the setter accepts.
DbcCell& DbcRow::Checked(uint32_t column, const char* kinds) {
  if (column >= m_layout->columns)
    Misuse(m_layout->file + ": no column " + std::to_string(column));
  if (!strchr(kinds, m_layout->columnKinds[column]))
    Misuse(m_layout->file + ": column " + m_layout->ColumnName(column) + " is of kind " +
           m_layout->columnKinds[column]);
  return m_cells[column];
}

uint32_t DbcRow::Named(const std::string& field, uint32_t element) const {
  int column = m_layout->Column(field, element);
  if (column < 0)
    Misuse(m_layout->file + ": no column " + field + "[" + std::to_string(element) + "]");
  return (uint32_t)column;
}

DbcRow& DbcRow::Int(uint32_t column, int64_t value) {
  DbcCell& cell = Checked(column, "ius");
  // Keeps the low 32 bits, so -1 is stored as 0xFFFFFFFF for signed and unsigned columns alike.
  cell.bits     = (uint32_t)value;
  cell.isText   = false;   // on a string column: a raw offset
  return *this;
}

DbcRow& DbcRow::Float(uint32_t column, float value) {
  memcpy(&Checked(column, "f").bits, &value, 4);
  return *this;
}

DbcRow& DbcRow::Byte(uint32_t column, uint8_t value) {
  Checked(column, "b").bits = value;
  return *this;
}

DbcRow& DbcRow::String(uint32_t column, const std::string& text) {
  DbcCell& cell = Checked(column, "s");
  // Makes the cell a text again if Int had set a raw offset on it.
  cell.isText   = true;
  cell.text     = text;
  return *this;
}

DbcRow& DbcRow::Int(const std::string& f, uint32_t e, int64_t v)              { return Int(Named(f, e), v); }
DbcRow& DbcRow::Float(const std::string& f, uint32_t e, float v)              { return Float(Named(f, e), v); }
DbcRow& DbcRow::Byte(const std::string& f, uint32_t e, uint8_t v)             { return Byte(Named(f, e), v); }
DbcRow& DbcRow::String(const std::string& f, uint32_t e, const std::string& t) { return String(Named(f, e), t); }

// ---- writer ----------------------------------------------------------------------------------
DbcWriter::DbcWriter(const DbcLayout& layout) : m_layout(std::make_shared<const DbcLayout>(layout)) {}

DbcRow& DbcWriter::AddRow() {
  // The row keeps a plain pointer to the layout held by the writer's shared_ptr, so it must not
  // outlive the writer and its copies.
  m_rows.emplace_back(m_layout.get());
  return m_rows.back();
}

std::vector<uint8_t> DbcWriter::Build() const {
  // The block opens with a NUL, so offset 0 is the empty text, and the map is seeded to match.
  std::string                     block(1, '\0');
  std::map<std::string, uint32_t> offsets{{"", 0}};
  std::vector<uint8_t>            rows;
  rows.reserve(m_rows.size() * m_layout->rowBytes);
  for (const DbcRow& row : m_rows) {
    for (uint32_t c = 0; c < m_layout->columns; ++c) {
      const DbcCell& cell = row.Cell(c);
      uint32_t       bits = cell.bits;
      if (cell.isText) {
        // Equal texts share one entry; the block's size before appending is a new text's offset.
        // "Elf", "Orc", "Elf" get offsets 1, 5 and 1, and the block ends at 9 bytes.
        auto [it, added] = offsets.emplace(cell.text, (uint32_t)block.size());
        if (added)
          block.append(cell.text.c_str(), cell.text.size() + 1);
        bits = it->second;
      }
      if (m_layout->columnKinds[c] == DBCK_BYTE)
        rows.push_back(uint8_t(bits));
      else
        PutU32(rows, bits);
    }
  }
  // Done before the header is written, so the stated block size counts the shortened block.
  if (m_raw.noFinalNul)
    block.pop_back();
  std::vector<uint8_t> out;
  // Five 32-bit words, 20 bytes. A value set in m_raw replaces the computed one in the header
  // alone; the rows and block that follow stay as built.
  PutU32(out, m_raw.magic.value_or(MAGIC));
  PutU32(out, m_raw.recordCount.value_or((uint32_t)m_rows.size()));
  PutU32(out, m_raw.columnCount.value_or(m_layout->columns));
  PutU32(out, m_raw.rowSize.value_or(m_layout->rowBytes));
  PutU32(out, m_raw.stringBlockSize.value_or((uint32_t)block.size()));
  out.insert(out.end(), rows.begin(), rows.end());
  out.insert(out.end(), block.begin(), block.end());
  // Appended bytes come after the string block and are not counted in its stated size. The cut
  // then works from the very end, so it takes them first, and it is capped at the file's length.
  out.insert(out.end(), m_raw.append.begin(), m_raw.append.end());
  out.resize(out.size() - std::min<size_t>(m_raw.cut, out.size()));
  return out;
}

bool DbcWriter::Write(const std::string& path, std::string* error) const {
  std::vector<uint8_t> bytes = Build();
  std::ofstream        out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
  // Closing flushes the buffer, so the test below also catches a disk that fills up at the last
  // moment.
  out.close();
  if (!out) {
    if (error)
      *error = "cannot write " + path;
    return false;
  }
  return true;
}

// ---- rows as text ----------------------------------------------------------------------------
bool DbcParseRows(const std::string& text, DbcWriter* writer, std::string* error) {
  std::istringstream in(text);
  std::string        line;
  for (int number = 1; std::getline(in, line); ++number) {
    Lexer lex{line};
    // "#" begins a comment, "#<digit>" a column number.
    if (lex.AtEnd() || (line[lex.pos] == '#' && !isdigit((unsigned char)line[lex.pos + 1])))
      continue;
    // The row is added before its line is parsed, so after an error the writer still holds the row
    // with the cells set so far.
    DbcRow& row = writer->AddRow();
    while (!lex.AtEnd()) {
      if (!ParseAssignment(lex, writer->Layout(), row, error)) {
        *error = "line " + std::to_string(number) + ": " + *error;
        return false;
      }
    }
  }
  return true;
}

bool DbcDumpRows(const std::vector<uint8_t>& file, const DbcLayout* layout, std::string* out, std::string* error) {
  if (file.size() < 20 || GetU32(file.data()) != MAGIC) {
    *error = "not a table file (no \"QDBC\" header)";
    return false;
  }
  uint32_t count = GetU32(&file[4]), columns = GetU32(&file[8]), rowSize = GetU32(&file[12]);
  uint32_t stringBytes = GetU32(&file[16]);
  if (count && !rowSize) {
    *error = "rows of 0 bytes";
    return false;
  }
  // Worked out in 64 bits, because count times rowSize from the header can exceed 32 bits and
  // would then slip under the file size. Bytes beyond the string block are accepted.
  uint64_t rowsEnd     = 20 + (uint64_t)count * rowSize;
  if (rowsEnd + stringBytes > file.size()) {
    *error = "the file is cut short: " + std::to_string(file.size()) + " bytes, the header asks for " +
             std::to_string(rowsEnd + stringBytes);
    return false;
  }
  char head[256];
  snprintf(head, sizeof head, "# %s: %u records, %u columns, %u-byte rows, string block of %u bytes\n",
           layout ? layout->file.c_str() : "table", count, columns, rowSize, stringBytes);
  *out = head;
  // The layout is used when both the column count and the row size agree. Otherwise the rows are
  // shown as signed 32-bit columns named by number, which needs a row size divisible by 4.
  bool known = layout && layout->columns == columns && layout->rowBytes == rowSize;
  if (layout && !known)
    *out += "# the file does not match the layout " + layout->file + ": shown as 32-bit columns\n";
  if (!known && rowSize % 4) {
    *error = "rows of " + std::to_string(rowSize) + " bytes cannot be shown without a layout";
    return false;
  }
  const char* strings = reinterpret_cast<const char*>(file.data() + rowsEnd);
  for (uint32_t r = 0; r < count; ++r) {
    const uint8_t* row  = file.data() + 20 + (size_t)r * rowSize;
    std::string    line;
    uint32_t       n    = known ? columns : rowSize / 4;
    for (uint32_t c = 0; c < n; ++c) {
      char           kind = known ? layout->columnKinds[c] : DBCK_INT;
      const uint8_t* cell = row + (known ? layout->columnOffsets[c] : c * 4);
      // Column 0 is printed even when it is zero, so a row of defaults still makes a line that
      // DbcParseRows turns into a row; a blank line would be skipped.
      if (c > 0 && IsDefault(kind, cell, strings, stringBytes))
        continue;
      std::string name = known ? layout->ColumnName(c) : "#" + std::to_string(c);
      line += (line.empty() ? "" : " ") + name + "=" + FormatValue(kind, cell, strings, stringBytes);
    }
    *out += line + "\n";
  }
  return true;
}

// ---- the start-up set ------------------------------------------------------------------------
const std::map<std::string, std::string>& DbcSampleRows() {
  static const std::map<std::string, std::string> s_rows = [] {
    std::map<std::string, std::string> rows;
    for (size_t i = 0; i < g_dbcNumSampleFiles; ++i)
      rows[g_dbcSampleFiles[i].name] = g_dbcSampleFiles[i].text;
    return rows;
  }();
  return s_rows;
}

bool DbcSampleSet(std::map<std::string, std::vector<uint8_t>>* files, std::string* error) {
  files->clear();
  // Without this check, sample rows whose name fits no table would be passed over unnoticed by the
  // loop below, which goes by the layouts.
  for (const auto& [base, text] : DbcSampleRows())
    if (!DbcFindLayout(base)) {
      *error = "sample rows " + base + ".txt name no table";
      return false;
    }
  for (const DbcLayout& layout : DbcBuiltinLayouts()) {
    // A layout without sample rows still gets a file: the 20-byte header and a string block of one
    // NUL.
    DbcWriter   writer(layout);
    std::string base = layout.file.substr(0, layout.file.size() - 4);
    auto        rows = DbcSampleRows().find(base);
    if (rows != DbcSampleRows().end() && !DbcParseRows(rows->second, &writer, error)) {
      *error = "sample/" + base + ".txt " + *error;
      return false;
    }
    (*files)["DBFilesClient\\" + layout.file] = writer.Build();
  }
  return true;
}

bool DbcWriteSampleSet(const std::string& dir, std::string* error) {
  // The whole set is built in memory first, so a mistake in the rows is reported before a folder
  // or file is made. A write error later on leaves the files already written in place.
  std::map<std::string, std::vector<uint8_t>> files;
  if (!DbcSampleSet(&files, error))
    return false;
  std::error_code ec;
  std::filesystem::create_directories(dir + "/DBFilesClient", ec);
  if (ec) {
    *error = "cannot make " + dir + "/DBFilesClient";
    return false;
  }
  for (const auto& [name, bytes] : files) {
    // The set's names use a backslash after the folder, as in an archive. On disk the part behind
    // it goes below the folder just made.
    std::string   path = dir + "/DBFilesClient/" + name.substr(name.find('\\') + 1);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    out.close();
    if (!out) {
      *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

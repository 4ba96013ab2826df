// The table loader behind QorClientDB<T>: the header is read, checked against the record type
// and against the file's size, then the rows and the string block come in with one read into
// the tail of the table's own block and are decoded forward in place (a record is never smaller
// than its row, so writing record r never reaches row r + 1).
#include "DB/QorClientDB.h"

#include "Console/ConsoleClient.h"
#include "YErr.h"
#include "YFile2.h"
#include "YMem.h"
#include "YStr.h"

#include <cstring>

int32_t g_localeIndex = 0;

namespace {

const char s_emptyString[] = "";

// One step of decoding a row: copy `len` bytes, or (len 0) turn a string offset into a pointer.
struct DBOP {
  uint32_t src;
  uint32_t dst;
  uint32_t len;
};

// Bounds the scratch row in DecodeRows; ClientDBParseTable asserts that a row fits before decoding
// starts.
constexpr uint32_t DB_MAX_OPS      = 256;
constexpr uint32_t DB_MAX_ROWBYTES = 1024;

// The decoding steps for one record type, built once per table and then run for each row.
struct DBPROGRAM {
  DBOP     ops[DB_MAX_OPS];
  uint32_t count      = 0;
  uint32_t numStrings = 0;
};

void AddCopy(DBPROGRAM& p, uint32_t src, uint32_t dst, uint32_t len) {
  if (p.count) {
    DBOP& last = p.ops[p.count - 1];
    // Extends the last copy only when both sides continue without a hole: ints at file 0 and 4 and
    // memory 0 and 4 become one copy of 8 bytes. The test of last.len keeps a string step, whose
    // length is 0, from being extended.
    if (last.len && last.src + last.len == src && last.dst + last.len == dst) {
      last.len += len;
      return;
    }
  }
  YASSERT(p.count < DB_MAX_OPS);
  p.ops[p.count++] = {src, dst, len};
}

void AddString(DBPROGRAM& p, uint32_t src, uint32_t dst) {
  YASSERT(p.count < DB_MAX_OPS);
  p.ops[p.count++] = {src, dst, 0};
  // The count lets ClientDBParseTable refuse a table that has string columns but no string block.
  ++p.numStrings;
}

// Runs of columns that lie alike in the file and in memory become one copy.
void BuildProgram(const DBRECORDINFO& info, DBPROGRAM& p) {
  uint32_t src = 0;
  for (uint32_t m = 0; m < info.numMembers; ++m) {
    const DBCOLUMN& c = info.columns[m];
    for (uint32_t i = 0; i < c.count; ++i) {
      // Array elements lie DBMemBytesOf apart in memory, while src advances by the size in the
      // file. The two differ for strings, which take 4 bytes in a row but a whole pointer in the
      // record.
      uint32_t dst = c.offset + i * DBMemBytesOf(c.kind);
      switch (c.kind) {
        case DBCOL_INT:
        case DBCOL_FLOAT:
          AddCopy(p, src, dst, 4);
          src += 4;
          break;
        case DBCOL_BYTE:
          AddCopy(p, src, dst, 1);
          src += 1;
          break;
        case DBCOL_STRING:
          AddString(p, src, dst);
          src += 4;
          break;
        case DBCOL_LOCSTRING:
          // A localized string is one offset per locale followed by a flags word; src advances in
          // the loop header, so it stands at the flags afterwards.
          for (int32_t slot = 0; slot < DB_NUM_LOCALES; ++slot, src += 4)
            AddString(p, src, dst + slot * sizeof(const char*));
          AddCopy(p, src, dst + offsetof(DBLOCSTRING, m_flags), 4);
          src += 4;
          break;
      }
    }
  }
  // The steps must use up the row exactly, otherwise the column list and the row size describe
  // different layouts.
  YASSERT(src == info.rowSize);
}

// Decodes one row. With no string block every string is the empty string; an offset outside
// the block leaves its member at the empty string and fails the row.
bool DecodeRow(const DBPROGRAM& p, const uint8_t* row, uint8_t* record, const char* strings, uint32_t stringBytes) {
  // A bad offset only clears this flag; the remaining steps still run, so every string member ends
  // up with a valid pointer.
  bool ok = true;
  for (uint32_t i = 0; i < p.count; ++i) {
    const DBOP& op = p.ops[i];
    if (op.len == 4) {
      uint32_t word;
      memcpy(&word, row + op.src, 4);
      memcpy(record + op.dst, &word, 4);
      continue;
    }
    // memcpy needs source and target apart, which DecodeRows ensures by moving an overlapping row
    // to scratch space first.
    if (op.len) {
      memcpy(record + op.dst, row + op.src, op.len);
      continue;
    }
    uint32_t    offset;
    const char* text = s_emptyString;
    memcpy(&offset, row + op.src, sizeof offset);
    if (strings && offset < stringBytes)
      text = strings + offset;
    else if (strings)
      ok = false;
    memcpy(record + op.dst, &text, sizeof text);
  }
  return ok;
}

DBLOADRESULT Fail(DBLOADSTATUS* status, DBLOADRESULT result) {
  status->result = result;
  return result;
}

// The header's five words; a word the file cannot fill stays 0.
void ReadHeader(DBREADPROC read, void* source, uint32_t header[5]) {
  uint8_t  raw[DB_HEADER_BYTES];
  uint32_t got = read(source, raw, sizeof raw);
  // A file of 10 bytes fills the first two words (8 bytes) and leaves the other three at 0, so
  // CheckHeader always works on defined values.
  for (uint32_t i = 0; i < 5; ++i) {
    header[i] = 0;
    if (got >= (i + 1) * 4)
      memcpy(&header[i], raw + i * 4, 4);
  }
}

DBLOADRESULT CheckHeader(const DBRECORDINFO& info, const uint32_t header[5], uint64_t fileSize, DBLOADSTATUS* status) {
  // A wrong magic number and a row count of zero give the same result, which Report lets pass: the
  // table simply stays empty.
  if (header[0] != DB_MAGIC || header[1] == 0)
    return Fail(status, DBLOAD_EMPTY);
  if (header[2] != info.numColumns) {
    status->found    = (int32_t)header[2];
    status->expected = (int32_t)info.numColumns;
    return Fail(status, DBLOAD_COLUMNS);
  }
  if (header[3] != info.rowSize) {
    status->found    = (int32_t)header[3];
    status->expected = (int32_t)info.rowSize;
    return Fail(status, DBLOAD_ROWSIZE);
  }
  // Computed in 64 bits, since a 32-bit product of a large row count and the row size could wrap
  // and slip past the size check.
  uint64_t rowsEnd = DB_HEADER_BYTES + (uint64_t)header[1] * info.rowSize;
  if (rowsEnd > fileSize || header[1] > (uint32_t)INT32_MAX) {
    // The number of whole rows the file can hold, capped at the declared count. With 5 rows of 16
    // bytes declared but 50 bytes after the header, this reports row 3.
    uint64_t whole = fileSize > DB_HEADER_BYTES ? (fileSize - DB_HEADER_BYTES) / info.rowSize : 0;
    status->row    = (int32_t)(whole < header[1] ? whole : header[1]);
    return Fail(status, DBLOAD_SHORTROWS);
  }
  if (rowsEnd + header[4] > fileSize)
    return Fail(status, DBLOAD_STRINGS);
  return DBLOAD_OK;
}

// Decodes every row forward in place; the rows sit `gap` bytes into the block.
bool DecodeRows(const DBRECORDINFO& info, const DBPROGRAM& program, uint8_t* block, uint32_t count,
                uint64_t gap, const char* strings, uint32_t stringBytes) {
  uint8_t  temp[DB_MAX_ROWBYTES];
  // Row r starts (count - r) * grow bytes after record r. With 10 rows of 12 bytes growing to 16,
  // that is 16 bytes at r = 6, just enough to decode directly, but 12 at r = 7, so rows 7 to 9 go
  // through temp.
  uint64_t grow = info.recordSize - info.rowSize;
  for (uint32_t r = 0; r < count; ++r) {
    const uint8_t* row    = block + gap + (uint64_t)r * info.rowSize;
    uint8_t*       record = block + (uint64_t)r * info.recordSize;
    // Record r overlaps its own row only near the end of the block: read such a row first.
    if ((uint64_t)(count - r) * grow < info.recordSize) {
      memcpy(temp, row, info.rowSize);
      row = temp;
    }
    if (!DecodeRow(program, row, record, strings, stringBytes))
      return false;
  }
  return true;
}

// Keys, the largest of them and the index. A negative key is left out of the index.
DBLOADRESULT BuildIndex(const DBRECORDINFO& info, DBTABLEDATA* table, DBLOADSTATUS* status) {
  uint8_t* records = static_cast<uint8_t*>(table->records);
  int32_t  count   = table->numRecords;
  int32_t  maxID   = 0;
  for (int32_t r = 0; r < count; ++r) {
    uint8_t* record = records + (size_t)r * info.recordSize;
    int32_t  key    = r;
    // Types with a row index get the row number written into the record and use it as key; for the
    // others the first four bytes of the record are the key.
    if (info.rowIndexOffset >= 0)
      memcpy(record + info.rowIndexOffset, &r, sizeof r);
    else
      memcpy(&key, record, sizeof key);
    // Bounds the index allocated below, which has a slot for every id up to the largest. Failing
    // here leaves only the records to be freed.
    if (key > DB_MAX_KEY) {
      status->key = key;
      return Fail(status, DBLOAD_KEY);
    }
    if (key < 0)
      ++table->negativeKeys;
    else if (key > maxID)
      maxID = key;
  }
  // Keys 3 and 7 make eight slots, with the six unused ones null through the zero fill. The size
  // depends on the largest key, hence the separate second pass.
  void** index = static_cast<void**>(YMemAlloc(sizeof(void*) * ((size_t)maxID + 1), __FILE__, __LINE__, YMEM_ZEROFILL));
  for (int32_t r = 0; r < count; ++r) {
    uint8_t* record = records + (size_t)r * info.recordSize;
    int32_t  key    = r;
    if (info.rowIndexOffset < 0)
      memcpy(&key, record, sizeof key);
    // When two rows carry the same key the later one takes the slot; the earlier one is still in
    // the records array.
    if (key >= 0)
      index[key] = record;
  }
  table->recordsById = index;
  table->maxID       = maxID;
  return DBLOAD_OK;
}

uint32_t ReadFromFile(void* source, void* buffer, uint32_t bytes) {
  uint32_t got = 0;
  // A failed read counts as zero bytes, so the parser treats it like a file that ends too early.
  if (!YFileReadFile(static_cast<FILE2REC*>(source), buffer, bytes, &got, nullptr))
    return 0;
  return got;
}

// Takes the caller's line so that the error points at the failing check. As it does not return,
// the cases in Report that end with it need no break.
[[noreturn]] void FatalAt(int line, const char* format, const char* name, int32_t a, int32_t b) {
  YErrSetFatalLocation(__FILE__, line);
  YErrFatal(format, name, a, b);
}

void Report(const DBRECORDINFO& info, const DBLOADSTATUS& status, const DBTABLEDATA& table) {
  switch (status.result) {
    case DBLOAD_OK:
    case DBLOAD_EMPTY:
      break;
    case DBLOAD_COLUMNS:
      FatalAt(__LINE__, "%s has wrong number of columns (found %i, expected %i)", info.fileName, status.found, status.expected);
    case DBLOAD_ROWSIZE:
      FatalAt(__LINE__, "%s has wrong row size (found %i, expected %i)", info.fileName, status.found, status.expected);
    case DBLOAD_SHORTROWS: {
      char line[128];
      YStrPrintf(line, sizeof line, "Error reading %s", info.typeName);
      ConsoleWrite(line, CONSOLE_COLOR_DEFAULT);
      FatalAt(__LINE__, "%s: Cannot read string table", info.fileName, 0, 0);
    }
    case DBLOAD_STRINGS:
      FatalAt(__LINE__, "%s: Cannot read string table", info.fileName, 0, 0);
    case DBLOAD_KEY:
      FatalAt(__LINE__, "%s has a record key out of range (found %i, largest allowed %i)", info.fileName, status.key, DB_MAX_KEY);
  }
  // Reached only for loaded or empty tables, since the other results end in FatalAt.
  if (table.negativeKeys) {
    char line[256];
    YStrPrintf(line, sizeof line, "%s: %d %s with a negative key left out of the index", info.fileName,
               table.negativeKeys, table.negativeKeys == 1 ? "record" : "records");
    ConsoleWrite(line, CONSOLE_COLOR_WARNING);
  }
}

}  // namespace

const char* ClientDBEmptyString() { return s_emptyString; }

// Checks, reads, decodes and indexes in that order. With any result but DBLOAD_OK the table comes
// back empty and owns no memory.
DBLOADRESULT ClientDBParseTable(const DBRECORDINFO& info, DBREADPROC read, void* source, uint64_t fileSize,
                                DBTABLEDATA* table, DBLOADSTATUS* status) {
  *table  = DBTABLEDATA();
  *status = DBLOADSTATUS();
  // The first half protects the scratch row; the second keeps recordSize - rowSize from wrapping
  // and makes decoding forward in place possible.
  YASSERT(info.rowSize <= DB_MAX_ROWBYTES && info.recordSize >= info.rowSize);
  uint32_t header[5];
  ReadHeader(read, source, header);
  if (DBLOADRESULT result = CheckHeader(info, header, fileSize, status))
    return result;
  DBPROGRAM program;
  BuildProgram(info, program);
  uint32_t count       = header[1];
  uint32_t stringBytes = header[4];
  if (program.numStrings && !stringBytes)
    return Fail(status, DBLOAD_STRINGS);
  // Both sizes are bounded by the file's: the rows and the block were checked against it.
  uint64_t recordBytes = (uint64_t)count * info.recordSize;
  uint64_t rowBytes    = (uint64_t)count * info.rowSize;
  // The rows are read this far into the block so that they end where the records will end. Ten
  // rows of 12 bytes growing to 16 need 160 bytes: read at 40, they end at 160, right where the
  // strings begin.
  uint64_t gap         = recordBytes - rowBytes;
  uint8_t* block       = static_cast<uint8_t*>(YMemAlloc(recordBytes + stringBytes, __FILE__, __LINE__, 0));
  table->records       = block;
  table->numRecords    = (int32_t)count;
  uint32_t got         = read(source, block + gap, (uint32_t)(rowBytes + stringBytes));
  DBLOADRESULT result  = DBLOAD_OK;
  // The strings stay where they were read and the decoded members point into them, so they live
  // exactly as long as the records. The last byte must be zero, or the final string would run past
  // the block.
  const char*  strings = reinterpret_cast<const char*>(block + recordBytes);
  if (got < rowBytes) {
    status->row = (int32_t)(got / info.rowSize);
    result      = DBLOAD_SHORTROWS;
  } else if (got < rowBytes + stringBytes || (stringBytes && strings[stringBytes - 1])) {
    result = DBLOAD_STRINGS;
  } else if (!DecodeRows(info, program, block, count, gap, strings, stringBytes)) {
    result = DBLOAD_STRINGS;
  } else {
    result = BuildIndex(info, table, status);
  }
  if (result) {
    ClientDBFreeTable(table);
    return Fail(status, result);
  }
  return DBLOAD_OK;
}

void ClientDBLoadTable(const DBRECORDINFO& info, DBTABLEDATA* table) {
  FILE2REC* file = nullptr;
  if (!YFileOpenFile(info.fileName, &file) || !file) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("Unable to open %s", info.fileName);
  }
  uint32_t     high = 0;
  uint32_t     low  = YFileGetFileSize(file, &high);
  DBLOADSTATUS status;
  ClientDBParseTable(info, ReadFromFile, file, (uint64_t)high << 32 | low, table, &status);
  // Closed before Report, which does not return on a fatal result.
  YFileCloseFile(file);
  Report(info, status, *table);
}

// Freeing the records also ends every string taken from them, as both share one block. The reset
// makes a second call harmless.
void ClientDBFreeTable(DBTABLEDATA* table) {
  if (table->records)
    YMemFree(table->records, __FILE__, __LINE__, 0);
  if (table->recordsById)
    YMemFree(table->recordsById, __FILE__, __LINE__, 0);
  *table = DBTABLEDATA();
}

bool ClientDBReadRecord(const DBRECORDINFO& info, void* record, DBCURSOR* in, const char* strings, uint32_t stringBytes) {
  DBPROGRAM program;
  BuildProgram(info, program);
  uint8_t*    out   = static_cast<uint8_t*>(record);
  const char* empty = s_emptyString;
  // Every string member gets a valid pointer before the length check, so even a record that cannot
  // be read holds usable strings.
  for (uint32_t i = 0; i < program.count; ++i)
    if (!program.ops[i].len)
      memcpy(out + program.ops[i].dst, &empty, sizeof empty);
  // The first test keeps the unsigned subtraction in the second from wrapping when pos lies beyond
  // size.
  if (in->pos > in->size || in->size - in->pos < info.rowSize) {
    char line[128];
    YStrPrintf(line, sizeof line, "Error reading %s", info.typeName);
    ConsoleWrite(line, CONSOLE_COLOR_DEFAULT);
    // Moves the cursor to the end so that a caller looping over rows does not retry the leftover
    // bytes.
    in->pos = in->size;
    return false;
  }
  bool ok = DecodeRow(program, in->data + in->pos, out, strings, stringBytes);
  // Advances even when a string offset was bad, so the next call starts at the following row.
  in->pos += info.rowSize;
  return ok;
}

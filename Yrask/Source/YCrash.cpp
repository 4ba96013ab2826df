// Crash log sections: the header, the registers, the frame-pointer and unwinder traces, the
// loaded modules, code and stack dumps, and the heap lines after an out-of-memory error. Works in
// fixed buffers and reads foreign memory only through YCrashReadMemory, so that it runs in a
// signal handler, on any thread's context and under the address sanitizer.
#include "YCrash.h"

#include "YCrashInt.h"
#include "YErr.h"
#include "YMem.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// The static_asserts below tie the rule strings to these widths; sizeof counts the terminating
// zero, hence their + 1.
constexpr int    RULE_CHARS       = 78;
constexpr int    SHORT_RULE_CHARS = 40;
constexpr size_t CODE_BYTES       = 16;
constexpr size_t STACK_BYTES      = 1024;

const char s_longEquals[] = "==============================================================================";
const char s_longDashes[] = "------------------------------------------------------------------------------";
const char s_shortRule[]  = "----------------------------------------";
static_assert(sizeof s_longEquals == RULE_CHARS + 1 && sizeof s_longDashes == RULE_CHARS + 1);
static_assert(sizeof s_shortRule == SHORT_RULE_CHARS + 1);

const char* const s_months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The default unwinder, which YCrashRestoreUnwinder puts back after YCrashSetUnwinder has replaced
// it.
int Backtrace(void** frames, int max) { return backtrace(frames, max); }

// Null means the unwinder was removed: YCrashUnwind then returns 0 frames and the unwinder section
// says so instead of listing frames.
std::atomic<YCRASHUNWINDER> s_unwinder{Backtrace};
// Both ends stay -1 until ReadThroughPipe first needs them, then remain open for later reads.
std::atomic<int>            s_pipeRead{-1};
std::atomic<int>            s_pipeWrite{-1};
// Counted per thread, so a dump on one thread does not silence another, while a writer re-entered
// on the same thread (a crash inside a dump, say) finds the count above 1 and returns.
thread_local int            s_nesting;

// The header, dump and minidump writers run only as the outermost of the three on a thread.
class CNestGuard {
public:
  // The count goes up even for a guard that is refused, because the destructor takes it down
  // without asking; the two must stay paired.
  CNestGuard() : m_outer(++s_nesting == 1) {}
  ~CNestGuard() { --s_nesting; }
  bool Outer() const { return m_outer; }
private:
  bool m_outer;
};

// ---- memory probing --------------------------------------------------------------------------
// Without process_vm_readv (a filtered system call), a pipe tells readable bytes: write() fails
// with EFAULT on them instead of faulting.
bool ReadThroughPipe(uintptr_t address, void* buffer, size_t bytes) {
  if (s_pipeRead.load() < 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
      return false;
    s_pipeRead  = fds[0];
    s_pipeWrite = fds[1];
  }
  char* out = static_cast<char*>(buffer);
  while (bytes) {
    // A chunk is read back before the next is written, so the pipe never has to hold more than
    // 4096 bytes. 10000 bytes go as 4096, 4096 and 1808.
    size_t  chunk = bytes < 4096 ? bytes : 4096;
    // The kernel does the reading of the foreign address here. It may take fewer bytes than asked,
    // so the loop advances by n and not by chunk.
    ssize_t n     = write(s_pipeWrite.load(), reinterpret_cast<const void*>(address), chunk);
    // A failure midway leaves the earlier chunks in the buffer; callers must ignore its content
    // when the result is false.
    if (n <= 0)
      return false;
    if (read(s_pipeRead.load(), out, static_cast<size_t>(n)) != n)
      return false;
    address += static_cast<size_t>(n);
    out     += n;
    bytes   -= static_cast<size_t>(n);
  }
  return true;
}

// ---- formatting ------------------------------------------------------------------------------
const char* FileNameOf(const char* path) {
  // Both kinds of slash and the drive colon separate, so "C:\dir/app" gives "app". The result
  // points into path, and is the whole of it when no separator is found.
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':')
      name = p + 1;
  return name;
}

void Heading(YCRASHLINEPROC w, void* dest, const char* title) {
  w(dest, "%s", "");
  w(dest, "%s", s_shortRule);
  w(dest, "    %s", title);
  w(dest, "%s", s_shortRule);
  w(dest, "%s", "");
}

// Module path of an address through the loader; the main program's path when it has none.
bool ModuleOf(uintptr_t address, const char** path, uintptr_t* base, const char** symbol,
              uintptr_t* symbolAddress) {
  // On failure the outputs are left untouched, so callers preset them. On success the symbol and
  // its address may still be null, when the loader knows the module but no symbol near the
  // address.
  Dl_info info;
  if (!address || !dladdr(reinterpret_cast<void*>(address), &info))
    return false;
  // Static because *path points to it after the return. It is filled on first need; after a failed
  // lookup it stays empty and the next call tries again.
  static char s_programPath[YERR_PATH_CHARS];
  // The loader names the main program by its argv[0]; the log shows its full path.
  *path = info.dli_fname;
  if (!*path || !**path || strcmp(*path, program_invocation_name) == 0) {
    if (!s_programPath[0] && !YErrSysProgramPath(s_programPath, sizeof s_programPath))
      s_programPath[0] = 0;
    *path = s_programPath;
  }
  *base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  if (symbol)
    *symbol = info.dli_sname;
  if (symbolAddress)
    *symbolAddress = reinterpret_cast<uintptr_t>(info.dli_saddr);
  return true;
}

// ---- registers -------------------------------------------------------------------------------
void WriteRegisters(YCRASHLINEPROC w, void* dest, const ucontext_t* context) {
  const greg_t* r = context->uc_mcontext.gregs;
  auto g = [r](int i) { return static_cast<unsigned long long>(r[i]); };
  Heading(w, dest, "x86-64 Registers");
  w(dest, "RAX=%016llX  RBX=%016llX  RCX=%016llX  RDX=%016llX  RSI=%016llX", g(REG_RAX), g(REG_RBX),
    g(REG_RCX), g(REG_RDX), g(REG_RSI));
  w(dest, "RDI=%016llX  RBP=%016llX  RSP=%016llX  RIP=%016llX  FLG=%016llX", g(REG_RDI), g(REG_RBP),
    g(REG_RSP), g(REG_RIP), g(REG_EFL));
  w(dest, "R8 =%016llX  R9 =%016llX  R10=%016llX  R11=%016llX  R12=%016llX", g(REG_R8), g(REG_R9),
    g(REG_R10), g(REG_R11), g(REG_R12));
  w(dest, "R13=%016llX  R14=%016llX  R15=%016llX", g(REG_R13), g(REG_R14), g(REG_R15));
  // CS, GS, FS and SS are packed in one word; DS and ES are not saved on x86-64.
  unsigned long long seg = g(REG_CSGSFS);
  // Going up from bit 0 the word holds CS, GS, FS and SS, 16 bits apiece. A value of
  // 0x002B000000000033 prints CS 0033 and SS 002B, with FS and GS 0000.
  w(dest, "CS =%04X      DS =%04X      ES =%04X      SS =%04X      FS =%04X      GS =%04X",
    static_cast<unsigned>(seg & 0xFFFF), 0u, 0u, static_cast<unsigned>((seg >> 48) & 0xFFFF),
    static_cast<unsigned>((seg >> 32) & 0xFFFF), static_cast<unsigned>((seg >> 16) & 0xFFFF));
  w(dest, "%s", "");
}

// ---- manual trace: the frame-pointer chain -------------------------------------------------------
void WriteManualTrace(YCRASHLINEPROC w, void* dest, uintptr_t pc, uintptr_t frame, int skip) {
  Heading(w, dest, "Stack Trace (Manual)");
  w(dest, "%s", "Address          Frame            Logical addr      Module");
  w(dest, "%s", "");
  // A line pairs a pc with the frame it ran in; the two words at that frame then give the caller's
  // pair for the next round. The bound covers skipped frames too, since they are walked like the
  // others.
  for (int i = 0; i < YCRASH_MAX_FRAMES; ++i) {
    uintptr_t words[2];   // saved frame pointer, return address
    // A null or unreadable frame ends the trace before a line is written for it.
    if (!YCrashReadMemory(frame, words, sizeof words))
      break;
    if (i >= skip) {
      const char* path = nullptr;
      uintptr_t   base = 0;
      // The logical address is the offset into the module: pc 0x401234 in a module based at
      // 0x400000 prints 0001:0000000000001234. Without a module the section is 0000 and the pc is
      // printed whole.
      if (ModuleOf(pc, &path, &base, nullptr, nullptr))
        w(dest, "%016llX %016llX %04X:%016llX %s", static_cast<unsigned long long>(pc),
          static_cast<unsigned long long>(frame), 1u, static_cast<unsigned long long>(pc - base), path);
      else
        w(dest, "%016llX %016llX %04X:%016llX %s", static_cast<unsigned long long>(pc),
          static_cast<unsigned long long>(frame), 0u, static_cast<unsigned long long>(pc), "<unknown>");
    }
    // The stack grows down, so a caller's frame lies above its callee's. Demanding a strictly
    // higher, aligned address ends the walk at a zero or garbage link and rules out a loop in a
    // damaged chain.
    if (words[0] % sizeof(uintptr_t) != 0 || words[0] <= frame)
      break;
    pc    = words[1];
    frame = words[0];
  }
}

// ---- unwinder trace ------------------------------------------------------------------------------
void WriteUnwindFrame(YCRASHLINEPROC w, void* dest, uintptr_t pc, uint32_t flags) {
  const char* path   = nullptr;
  const char* symbol = nullptr;
  uintptr_t   base = 0, symbolAddress = 0;
  // A failed lookup does not drop the frame: its line is still written with the unknown
  // placeholders. The "****" lines come only when YCRASH_DUMP_FAILURES is set.
  if (!ModuleOf(pc, &path, &base, &symbol, &symbolAddress)) {
    if (flags & YCRASH_DUMP_FAILURES)
      w(dest, "**** SymGetModuleInfo() failed, error: %d", static_cast<int>(YERR_INVALID_HANDLE));
    path = nullptr;
  }
  if ((!symbol || !symbolAddress) && (flags & YCRASH_DUMP_FAILURES))
    w(dest, "**** SymGetSymFromAddr() failed, error: %d", static_cast<int>(YERR_FILE_NOT_FOUND));
  // The dynamic symbol tables carry no line numbers.
  if (flags & YCRASH_DUMP_FAILURES)
    w(dest, "**** SymGetLineFromAddr() failed, error: %d", static_cast<int>(YERR_FILE_NOT_FOUND));
  // Bytes from the start of the symbol, in decimal: pc 0x401250 in a symbol at 0x401230 prints
  // +32. In a calling frame the pc is a return address, so it points past the call.
  int displacement = symbol && symbolAddress ? static_cast<int>(pc - symbolAddress) : 0;
  w(dest, "%016llX %-12s %s+%d", static_cast<unsigned long long>(pc),
    path && *path ? FileNameOf(path) : "<unknown module>",
    symbol && symbolAddress ? symbol : "<unknown symbol>", displacement);
}

void WriteUnwindTrace(YCRASHLINEPROC w, void* dest, uint32_t flags, uintptr_t pc,
                      const YCRASHFRAMES* frames, int skip) {
  Heading(w, dest, "Stack Trace (Using DBGHELP.DLL)");
  // Null frames and a count of 0 are different cases: the dump writers pass null when the unwinder
  // is removed, while an empty capture gets the StackWalk line below.
  if (!frames) {
    w(dest, "****  Couldn't load DBGHELP.DLL, error: %d", static_cast<int>(YERR_FILE_NOT_FOUND));
    w(dest, "%s", "");
    return;
  }
  if (frames->count <= 0)
    w(dest, "**** StackWalk() returned FALSE, error: %d", static_cast<int>(YERR_INVALID_PARAMETER));
  // The trace starts at the first frame's instruction (a context's RIP is the signal frame's
  // entry; the caller's return address without one), then skips.
  int start = 0;
  // The capture begins inside the dump code itself, so the frames before pc are passed over. With
  // pc at index 3 and a skip of 1, the trace begins at index 4. If pc is not in the capture, start
  // stays 0 and the trace begins with the capture's first frame, plus skip.
  for (int i = 0; i < frames->count; ++i)
    if (reinterpret_cast<uintptr_t>(frames->frames[i]) == pc) {
      start = i;
      break;
    }
  start += skip;
  for (int i = start; i < frames->count && i - start < YCRASH_MAX_FRAMES; ++i) {
    uintptr_t address = reinterpret_cast<uintptr_t>(frames->frames[i]);
    // A zero entry writes no frame line but still counts toward YCRASH_MAX_FRAMES, which is
    // measured from start.
    if (!address) {
      if (flags & YCRASH_DUMP_FAILURES)
        w(dest, "%s", "**** StackWalk() returned zero address - skipping stack frame");
      continue;
    }
    WriteUnwindFrame(w, dest, address, flags);
  }
  w(dest, "%s", "");
}

// ---- loaded modules ------------------------------------------------------------------------------
struct MODULE {
  // The lowest address of the loadable segments; end is one past their highest.
  uintptr_t        base;
  uintptr_t        end;      // 0: size unknown
  // Not a copy: it points to the loader's string or to s_moduleProgram.
  const char*      name;
  // Null when the module has no PT_DYNAMIC segment; WriteSymbols then finds no tables.
  const ElfW(Dyn)* dynamic;
};

struct MODULELIST {
  MODULE modules[YCRASH_MAX_MODULES];
  int    count;
};

MODULELIST s_moduleList;   // one dump writes modules at a time (the crash path has no heap)
char       s_moduleProgram[YERR_PATH_CHARS];

// Called by dl_iterate_phdr for one loaded object at a time. A nonzero result stops the iteration,
// so once the list is full the remaining modules are left out.
int CollectModule(dl_phdr_info* info, size_t, void* data) {
  MODULELIST* list = static_cast<MODULELIST*>(data);
  if (list->count >= YCRASH_MAX_MODULES)
    return 1;
  // base starts at the highest address so that the first loadable segment replaces it; finding it
  // unchanged after the loop means there was none.
  MODULE m = {~uintptr_t(0), 0, info->dlpi_name, nullptr};
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    // Segment addresses are relative to the load bias. With a bias of 0x7F0000000000 and segments
    // at 0 (size 0x1000) and 0x2000 (size 0x500), base becomes 0x7F0000000000 and end
    // 0x7F0000002500.
    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_DYNAMIC)
      m.dynamic = reinterpret_cast<const ElfW(Dyn)*>(start);
    if (ph.p_type != PT_LOAD)
      continue;
    if (start < m.base)
      m.base = start;
    // The memory size, not the file size, so zero-filled data at the end of a segment is inside
    // the range.
    if (start + ph.p_memsz > m.end)
      m.end = start + ph.p_memsz;
  }
  if (m.base == ~uintptr_t(0))
    m.base = info->dlpi_addr, m.end = 0;
  // The loader reports the main program with an empty name, so its path is looked up once and kept
  // in a static buffer that outlives the list entry.
  if (!m.name || !m.name[0]) {
    if (!s_moduleProgram[0] && !YErrSysProgramPath(s_moduleProgram, sizeof s_moduleProgram))
      s_moduleProgram[0] = 0;
    m.name = s_moduleProgram;
  }
  int at = list->count++;
  // Entries above the new base move up one place: with 10 and 30 listed, 20 moves 30 and takes its
  // slot. Equal bases keep their order of arrival. The capacity test at the top leaves room for
  // the shift.
  while (at > 0 && list->modules[at - 1].base > m.base) {   // insertion sort by base
    list->modules[at] = list->modules[at - 1];
    --at;
  }
  list->modules[at] = m;
  return 0;
}

// The loader relocates these pointers in place for some modules and leaves plain offsets in
// others. A value below the base is taken as an offset: with base 0x7F0000000000, 0x3C8 becomes
// 0x7F00000003C8, while 0x7F00000003C8 is used as it is.
uintptr_t DynamicPtr(const MODULE& m, uintptr_t value) { return value < m.base ? value + m.base : value; }

// Number of .dynsym entries from the GNU hash table: past the highest bucket's chain end.
uint32_t GnuHashSymbols(const uint32_t* table) {
  uint32_t buckets = table[0], symOffset = table[1], bloomWords = table[2];
  // Past the four header words come the bloom filter, whose words are pointer-sized and so span
  // two uint32_t each on x86-64, then the buckets, then the chains.
  const uint32_t* bucket = table + 4 + bloomWords * (sizeof(uintptr_t) / 4);
  const uint32_t* chain  = bucket + buckets;
  // A bucket holds the index of the first symbol in its chain and chains follow bucket order, so
  // the highest start belongs to the chain that ends the table.
  uint32_t last = 0;
  for (uint32_t i = 0; i < buckets; ++i)
    if (bucket[i] > last)
      last = bucket[i];
  // All buckets are empty: only the symbols below symOffset, which are not hashed, are known to
  // exist.
  if (last < symOffset)
    return symOffset;
  // The chain array starts at symbol symOffset, and a set low bit marks the end of a chain. With
  // symOffset 5, highest bucket 9, chain[4] even and chain[5] odd, last moves to 10 and the count
  // is 11.
  while (!(chain[last - symOffset] & 1))
    ++last;
  return last + 1;
}

void WriteSymbols(YCRASHLINEPROC w, void* dest, const MODULE& m) {
  w(dest, "%s", "");
  w(dest, "%s", "    Dumping Symbols");
  const ElfW(Sym)* symbols = nullptr;
  const char*      strings = nullptr;
  size_t           stringBytes = 0;
  uint32_t         count = 0;
  // The tags may come in any order, so the tables are only used once the whole array has been
  // read. A null dynamic skips the loop.
  for (const ElfW(Dyn)* d = m.dynamic; d && d->d_tag != DT_NULL; ++d) {
    switch (d->d_tag) {
      case DT_SYMTAB:   symbols = reinterpret_cast<const ElfW(Sym)*>(DynamicPtr(m, d->d_un.d_ptr)); break;
      case DT_STRTAB:   strings = reinterpret_cast<const char*>(DynamicPtr(m, d->d_un.d_ptr)); break;
      case DT_STRSZ:    stringBytes = d->d_un.d_val; break;
      // The second word of the classic hash table is its chain count, which equals the number of
      // symbols. It wins over the GNU count whichever tag comes first: it is stored
      // unconditionally, the other only while count is 0.
      case DT_HASH:     count = reinterpret_cast<const uint32_t*>(DynamicPtr(m, d->d_un.d_ptr))[1]; break;
      case DT_GNU_HASH:
        if (!count)
          count = GnuHashSymbols(reinterpret_cast<const uint32_t*>(DynamicPtr(m, d->d_un.d_ptr)));
        break;
    }
  }
  if (!symbols || !strings) {
    w(dest, "****  SymEnumerateModules couldn't enumerate symbols, error: %d",
      static_cast<int>(YERR_FILE_NOT_FOUND));
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      ElfW(Sym) s;
      // Entries are copied out before use, so a count that runs past the mapped table ends the
      // listing at the first unreadable entry.
      if (!YCrashReadMemory(reinterpret_cast<uintptr_t>(symbols + i), &s, sizeof s))
        break;
      // Skips imports, which are defined in another module, nameless entries, and names outside
      // the string table. Without a DT_STRSZ tag stringBytes stays 0 and nothing is listed.
      if (s.st_shndx == SHN_UNDEF || !s.st_name || s.st_name >= stringBytes)
        continue;
      w(dest, "    0x%016llX: %s (%d : 0x%08X)", static_cast<unsigned long long>(m.base + s.st_value),
        strings + s.st_name, static_cast<int>(s.st_size), static_cast<unsigned>(s.st_size));
    }
  }
  w(dest, "%s", "");
}

void WriteModules(YCRASHLINEPROC w, void* dest, uint32_t flags) {
  Heading(w, dest, "Loaded Modules");
  // The list is static and keeps the previous dump's modules until it is reset here.
  s_moduleList.count = 0;
  dl_iterate_phdr(CollectModule, &s_moduleList);
  if (!s_moduleList.count)
    w(dest, "****  SymEnumerateModules couldn't enumerate modules, error: %d",
      static_cast<int>(YERR_FILE_NOT_FOUND));
  for (int i = 0; i < s_moduleList.count; ++i) {
    const MODULE& m = s_moduleList.modules[i];
    if (m.end)
      w(dest, "0x%016llX - 0x%016llX  %s", static_cast<unsigned long long>(m.base),
        static_cast<unsigned long long>(m.end), m.name);
    else
      w(dest, "0x%016llX - ??????????????????  %s", static_cast<unsigned long long>(m.base), m.name);
    if (flags & YCRASH_DUMP_SYMBOLS)
      WriteSymbols(w, dest, m);
  }
}

// ---- memory ----------------------------------------------------------------------------------------
// Lines of 16 bytes from a 16-aligned address; the hex column of byte k starts at 10 + 3k + k/4,
// its character at 62 + k. Addresses show their low 32 bits so the columns stay fixed.
void HexDump(YCRASHLINEPROC w, void* dest, uintptr_t start, size_t bytes, bool marker) {
  uintptr_t line = start & ~uintptr_t(15);
  // The line of stars shows where start falls when it is not at the beginning of a line. For an
  // address ending in 8, k is 8 and the stars stand at columns 36, 37 and 70. The largest k, 15,
  // puts the last star at 77 and the terminator at 78, inside the 80 characters.
  if (marker && line != start) {
    char   mark[80];
    size_t k = start - line;
    memset(mark, ' ', sizeof mark);
    memcpy(mark, "* = addr", 8);
    size_t hex = 10 + 3 * k + k / 4, chr = 62 + k;
    mark[hex] = mark[hex + 1] = '*';
    mark[chr]     = '*';
    mark[chr + 1] = 0;
    w(dest, "%s", mark);
  }
  // The end is counted from start, not from the rounded line: 16 bytes from 0x1008 end at 0x1018
  // and print two lines, 0x1000 and 0x1010.
  uintptr_t end = start + bytes;
  for (; line < end; line += 16) {
    unsigned char b[16];
    // Memory is probed a line at a time, so what precedes an unreadable line is still shown; the
    // dump stops there.
    if (!YCrashReadMemory(line, b, sizeof b)) {
      w(dest, "%08X: <can't read from this address>", static_cast<unsigned>(line));
      return;
    }
    char text[17];
    for (int i = 0; i < 16; ++i)
      text[i] = b[i] >= 0x20 && b[i] < 0x7F ? static_cast<char>(b[i]) : '.';
    text[16] = 0;
    w(dest, "%08X: %02X %02X %02X %02X  %02X %02X %02X %02X  %02X %02X %02X %02X  %02X %02X %02X %02X  %s",
      static_cast<unsigned>(line), b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10],
      b[11], b[12], b[13], b[14], b[15], text);
  }
}

void WriteMemory(YCRASHLINEPROC w, void* dest, uint32_t flags, uintptr_t pc, uintptr_t sp) {
  Heading(w, dest, "Memory Dump");
  if (flags & YCRASH_DUMP_CODE) {
    w(dest, "Code: %d bytes starting at (RIP = %016llX)", static_cast<int>(CODE_BYTES),
      static_cast<unsigned long long>(pc));
    w(dest, "%s", "");
    HexDump(w, dest, pc, CODE_BYTES, false);
    w(dest, "%s", "");
    w(dest, "%s", "");
  }
  if (flags & YCRASH_DUMP_STACK) {
    w(dest, "Stack: %d bytes starting at (RSP = %016llX)", static_cast<int>(STACK_BYTES),
      static_cast<unsigned long long>(sp));
    w(dest, "%s", "");
    // The stack grows down, so the bytes from RSP upward are the ones in use.
    HexDump(w, dest, sp, STACK_BYTES, true);
    w(dest, "%s", "");
    w(dest, "%s", "");
  }
}

// ---- heaps after an out-of-memory error ---------------------------------------------------------------
void WriteHeaps(YCRASHLINEPROC w, void* dest) {
  uint32_t        key = 0;
  YMEMHEAPDETAILS details;
  // Key 0 starts the walk and the key handed back by one call leads to the next, until no heap is
  // found. The details are cleared each round so nothing of the previous heap is left in them.
  for (;;) {
    memset(&details, 0, sizeof details);
    details.size = sizeof details;
    uint32_t next = 0;
    if (!YMemFindNextHeap(key, &next, &details))
      break;
    w(dest, "%5d %5d %s(%d)", static_cast<int>(details.blocks), static_cast<int>(details.bytes),
      details.name, details.line);
    key = next;
  }
  w(dest, "%s", s_longDashes);
}

uint32_t DefaultFlags(uint32_t flags, bool context) {
  // Zero or bit 0 selects a whole default set, and the other bits passed along with it are
  // dropped.
  if (flags == 0 || (flags & 1))
    return context ? YCRASH_DUMP_DEFAULT_CONTEXT : YCRASH_DUMP_DEFAULT_THREAD;
  // Symbols are written inside the module section, so asking for them alone must switch that
  // section on.
  if (flags & YCRASH_DUMP_SYMBOLS)
    flags |= YCRASH_DUMP_MODULES;
  return flags;
}

struct POINTERS {
  uintptr_t pc;      // instruction of the first frame
  uintptr_t frame;   // its frame pointer
  uintptr_t sp;
};

void WriteDumpSections(uint32_t flags, YCRASHLINEPROC w, void* dest, int skip,
                       const ucontext_t* context, const YCRASHFRAMES* frames, POINTERS p) {
  // The defaults are resolved first and the context-bound sections removed afterwards; in that
  // order no choice of flags can send a null context to WriteRegisters.
  flags = DefaultFlags(flags, context != nullptr);
  if (!context)
    flags &= ~(YCRASH_DUMP_REGISTERS | YCRASH_DUMP_CODE);
  w(dest, "%s", s_longDashes);
  if (flags & YCRASH_DUMP_REGISTERS)
    WriteRegisters(w, dest, context);
  if (flags & YCRASH_DUMP_MANUAL)
    WriteManualTrace(w, dest, p.pc, p.frame, skip);
  if (flags & YCRASH_DUMP_UNWIND)
    WriteUnwindTrace(w, dest, flags, p.pc, frames, skip);
  if (flags & YCRASH_DUMP_MODULES)
    WriteModules(w, dest, flags);
  if (flags & (YCRASH_DUMP_CODE | YCRASH_DUMP_STACK))
    WriteMemory(w, dest, flags, p.pc, p.sp);
  w(dest, "%s", s_longDashes);
  // The heap lines follow the closing rule of the dump and end with a rule of their own.
  if (YMemIsOutOfMemory())
    WriteHeaps(w, dest);
}

POINTERS ContextPointers(const ucontext_t* context) {
  const greg_t* r = context->uc_mcontext.gregs;
  return {static_cast<uintptr_t>(r[REG_RIP]), static_cast<uintptr_t>(r[REG_RBP]),
          static_cast<uintptr_t>(r[REG_RSP])};
}

}  // namespace

// ---- memory probing ------------------------------------------------------------------------------
bool YCrashReadMemory(uintptr_t address, void* buffer, size_t bytes) {
  // Reading nothing succeeds, even at a null address.
  if (!bytes)
    return true;
  // The second test refuses ranges that wrap around: 16 bytes at 0xFFFFFFFFFFFFFFF8 would end at
  // 8, below their start.
  if (!address || address + bytes < address)
    return false;
  iovec local  = {buffer, bytes};
  iovec remote = {reinterpret_cast<void*>(address), bytes};
  // The process reads itself through the kernel, so a bad address comes back as an error or a
  // short count rather than a fault in the dump code. A short count is a failure too, though part
  // of the buffer may then be filled.
  ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  if (n == static_cast<ssize_t>(bytes))
    return true;
  // Only a missing or forbidden system call is retried through the pipe; other errors, such as an
  // unmapped address, are the answer.
  if (n < 0 && (errno == ENOSYS || errno == EPERM))
    return ReadThroughPipe(address, buffer, bytes);
  return false;
}

// ---- line writer -----------------------------------------------------------------------------------
void YCrashWriteLineFd(void* destination, const char* format, ...) {
  if (!destination)
    return;
  // Room for the text, then CR and LF. The CR overwrites the zero that vsnprintf leaves, so the
  // line goes out by length and not as a string.
  char line[YCRASH_LINE_CHARS + 3];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line, YCRASH_LINE_CHARS + 1, format, args);
  va_end(args);
  if (n < 0)
    return;
  // vsnprintf returns the length the full text would have had, so an overlong line is capped here
  // to what was stored.
  size_t length = static_cast<size_t>(n) < YCRASH_LINE_CHARS ? static_cast<size_t>(n) : YCRASH_LINE_CHARS;
  line[length++] = '\r';
  line[length++] = '\n';
  int fd = *static_cast<int*>(destination);
  // write may take part of the line, so the rest is sent again, as it is after an interrupting
  // signal. Any other failure abandons the line quietly.
  for (const char* p = line; length;) {
    ssize_t written = write(fd, p, length);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    p      += written;
    length -= static_cast<size_t>(written);
  }
}

// ---- header ------------------------------------------------------------------------------------------
void YCrashWriteHeader(uint32_t flags, YCRASHLINEPROC writer, void* destination, const char* title,
                       const YCRASHTIME* time) {
  CNestGuard nest;
  if (!nest.Outer() || !writer)
    return;
  // No flags, or the ALL bit, means the five fields listed here.
  if (flags == 0 || (flags & YCRASH_HEADER_ALL))
    flags = YCRASH_HEADER_TITLE | YCRASH_HEADER_EXE | YCRASH_HEADER_TIME | YCRASH_HEADER_COMPUTER |
            YCRASH_HEADER_USER;
  writer(destination, "%s", s_longEquals);
  if ((flags & YCRASH_HEADER_TITLE) && title && title[0]) {
    writer(destination, "%s", title);
    writer(destination, "%s", "");
  }
  if (flags & YCRASH_HEADER_EXE) {
    char path[YERR_PATH_CHARS];
    if (!YErrSysProgramPath(path, sizeof path))
      path[0] = 0;
    writer(destination, "%-10s%s", "Exe:", path);
  }
  if (flags & YCRASH_HEADER_TIME) {
    // Declared outside the branch because time points to it until the line is written.
    YCRASHTIME now;
    if (!time) {
      timespec ts;
      clock_gettime(CLOCK_REALTIME, &ts);
      struct tm local;
      memset(&local, 0, sizeof local);
      localtime_r(&ts.tv_sec, &local);
      // tm_year counts from 1900 and tm_mon from 0, while YCRASHTIME holds the calendar year and
      // months from 1.
      now  = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
              local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000)};
      time = &now;
    }
    // Hours 0 and 12 both show as 12, with AM and PM telling them apart; 13 shows as 1 PM.
    int hour12 = time->hour % 12 ? time->hour % 12 : 12;
    const char* month = time->month >= 1 && time->month <= 12 ? s_months[time->month - 1] : "???";
    writer(destination, "%-10s%3s %2d, %4d %2d:%02d:%02d.%03d %cM", "Time:", month, time->day,
           time->year, hour12, time->minute, time->second, time->millisecond,
           time->hour < 12 ? 'A' : 'P');
  }
  if (flags & YCRASH_HEADER_USER) {
    const char* user = getenv("USER");
    if (!user || !user[0])
      user = getenv("LOGNAME");
    writer(destination, "%-10s%s", "User:", user && user[0] ? user : "<unknown>");
  }
  if (flags & YCRASH_HEADER_COMPUTER) {
    utsname names;
    bool known = uname(&names) == 0 && names.nodename[0];
    writer(destination, "%-10s%s", "Computer:", known ? names.nodename : "<unknown>");
  }
  writer(destination, "%s", s_longDashes);
}

// ---- dump -------------------------------------------------------------------------------------------
// Not inlined: without a context the dump starts at the caller, found through this frame.
__attribute__((noinline)) void YCrashWriteDump(uint32_t flags, YCRASHLINEPROC writer, void* destination,
                                               int skipFrames, const ucontext_t* context) {
  CNestGuard nest;
  if (!nest.Outer() || !writer)
    return;
  POINTERS p;
  if (context) {
    // The interrupted instruction is itself the first frame wanted, so a caller's skip count does
    // not apply.
    p          = ContextPointers(context);
    skipFrames = 0;
  } else {
    // This frame holds the caller's saved RBP, then the return address, and the caller's stack
    // begins right after: for a frame at 0x7000 the words are at 0x7000 and 0x7008 and sp is
    // 0x7010.
    uintptr_t  self = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // Zeroed so that a failed read leaves a null frame, at which the manual trace stops at once.
    uintptr_t  words[2] = {0, 0};   // the caller's frame pointer and our return address
    YCrashReadMemory(self, words, sizeof words);
    p = {words[1], words[0], self + 2 * sizeof(uintptr_t)};
  }
  // The extra 16 entries make room for the frames of the dump code and signal delivery that
  // precede the first one shown.
  void* captured[YCRASH_MAX_FRAMES + 16];
  YCRASHFRAMES frames = {captured, YCrashUnwind(captured, YCRASH_MAX_FRAMES + 16)};
  bool haveUnwinder = s_unwinder.load() != nullptr;
  WriteDumpSections(flags, writer, destination, skipFrames < 0 ? 0 : skipFrames, context,
                    haveUnwinder ? &frames : nullptr, p);
  asm volatile("" ::: "memory");   // keeps this frame until the sections are written
}

void YCrashWriteDumpFrames(uint32_t flags, YCRASHLINEPROC writer, void* destination,
                           const ucontext_t* context, const YCRASHFRAMES* frames) {
  CNestGuard nest;
  if (!nest.Outer() || !writer || !context)
    return;
  // Frames captured elsewhere are still withheld when the unwinder has been removed, so both dump
  // writers report its absence alike.
  bool haveUnwinder = s_unwinder.load() != nullptr;
  WriteDumpSections(flags, writer, destination, 0, context, haveUnwinder ? frames : nullptr,
                    ContextPointers(context));
}

// ---- unwinder ----------------------------------------------------------------------------------------
int YCrashUnwind(void** frames, int max) {
  // Loaded once into a local, so a removal on another thread between the test and the call cannot
  // lead to a call through null.
  YCRASHUNWINDER unwinder = s_unwinder.load();
  return unwinder ? unwinder(frames, max) : 0;
}

void YCrashSetUnwinder(YCRASHUNWINDER unwinder) { s_unwinder = unwinder; }
void YCrashRestoreUnwinder()                    { s_unwinder = Backtrace; }

// Must run before a crash can happen. The results are discarded; what counts is that the first use
// of these calls, with any loading it brings, is over.
void YCrashWarmUp() {
  // glibc loads the unwinder's library on the first backtrace; a crash must not.
  void* frames[4];
  backtrace(frames, 4);
  // Reads the time zone now, ahead of the localtime_r in YCrashWriteHeader.
  tzset();
  char path[YERR_PATH_CHARS];
  YErrSysProgramPath(path, sizeof path);
  Dl_info info;
  dladdr(reinterpret_cast<void*>(&YCrashWarmUp), &info);
}

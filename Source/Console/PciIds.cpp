/*
 * Finds the printable names of a PCI vendor and device in the pci.ids text. PciIdsFind reads the
 * whole file into memory and PciIdsLookup walks it line by line, returning a bit for each name
 * found. A name buffer is written only when its bit is set, so callers test the bits or preset the
 * buffers.
 */
#include "Console/PciIds.h"

#include "YMem.h"
#include "YStr.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr char s_defaultPath[] = "/usr/share/misc/pci.ids";
char           s_path[260]     = "";

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Four hex digits then two blanks: the id, and the name after them.
bool ParseEntry(const char* p, const char* end, uint16_t* id, const char** name) {
  // Four digits, two blanks and at least one character of name.
  if (end - p < 7)
    return false;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    int d = HexDigit(p[i]);
    if (d < 0)
      return false;
    v = v << 4 | (uint32_t)d;
  }
  if (p[4] != ' ' || p[5] != ' ')
    return false;
  *id   = (uint16_t)v;
  *name = p + 6;
  return true;
}

void CopyName(const char* name, const char* end, char* buffer, size_t size) {
  if (!size)
    return;
  size_t n = (size_t)(end - name);
  // A long name is cut to leave room for the terminator.
  if (n >= size)
    n = size - 1;
  for (size_t i = 0; i < n; ++i)
    buffer[i] = name[i];
  buffer[n] = 0;
}

}  // namespace

uint32_t PciIdsLookup(const char* text, size_t size, uint16_t vendorID, uint16_t deviceID, char* vendorName,
                      size_t vendorSize, char* deviceName, size_t deviceSize) {
  uint32_t    found    = 0;
  bool        inVendor = false;
  const char* p        = text;
  const char* end      = text + size;
  while (p < end) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n')
      ++lineEnd;
    // Fixed before the carriage return is trimmed, so the walk still steps over the whole line
    // ending.
    const char* next = lineEnd < end ? lineEnd + 1 : end;
    if (lineEnd > p && lineEnd[-1] == '\r')
      --lineEnd;
    uint16_t    id;
    const char* name;
    if (p < lineEnd && *p != '#') {
      // Indentation gives the level: no tab is a vendor, one tab a device of that vendor, and two
      // tabs an entry below a device, which is skipped.
      if (*p != '\t') {
        if (inVendor)
          break;   // the next vendor: the device is not listed
        // A vendor id has a hex digit in second place, so this blank cannot belong to one.
        if (*p == 'C' && p + 1 < lineEnd && p[1] == ' ')
          break;   // the device classes follow the vendors
        if (ParseEntry(p, lineEnd, &id, &name) && id == vendorID) {
          inVendor = true;
          found |= PCIIDS_VENDOR;
          CopyName(name, lineEnd, vendorName, vendorSize);
        }
      } else if (inVendor && (p + 1 >= lineEnd || p[1] != '\t') && ParseEntry(p + 1, lineEnd, &id, &name) &&
                 id == deviceID) {
        found |= PCIIDS_DEVICE;
        CopyName(name, lineEnd, deviceName, deviceSize);
        break;
      }
    }
    p = next;
  }
  return found;
}

uint32_t PciIdsFind(uint16_t vendorID, uint16_t deviceID, char* vendorName, size_t vendorSize, char* deviceName,
                    size_t deviceSize) {
  const char* path = s_path[0] ? s_path : s_defaultPath;
  FILE*       file = fopen(path, "rb");
  if (!file)
    return 0;
  struct stat st;
  uint32_t    found = 0;
  // Only a regular, non-empty file within the size limit is read; otherwise nothing is found.
  if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      (uint64_t)st.st_size <= PCIIDS_MAXBYTES) {
    size_t size = (size_t)st.st_size;
    char*  text = static_cast<char*>(YMemAlloc(size, __FILE__, __LINE__, 0));
    // A short read counts as nothing found, so a partial text is not searched.
    if (fread(text, 1, size, file) == size)
      found = PciIdsLookup(text, size, vendorID, deviceID, vendorName, vendorSize, deviceName, deviceSize);
    YMemFree(text, __FILE__, __LINE__, 0);
  }
  fclose(file);
  return found;
}

// Null or an empty path brings back the default path.
void PciIdsSetPath(const char* path) {
  YStrCopy(s_path, path ? path : "", sizeof(s_path));
}

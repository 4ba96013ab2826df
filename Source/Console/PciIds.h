// PciIds: names of PCI vendors and devices from the system's copy of the public PCI id list
// ("pci.ids" of Debian's pci.ids package). Used only to name an unknown display adapter; a
// missing file gives no names.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t PCIIDS_VENDOR    = 0x1;   // found bits of PciIdsLookup
constexpr uint32_t PCIIDS_DEVICE    = 0x2;
constexpr size_t   PCIIDS_NAMECHARS = 128;
constexpr size_t   PCIIDS_MAXBYTES  = 16 << 20;   // a larger list file is not read

// ---- interface ---------------------------------------------------------------------------------------
// Searches the text of a list file; a name buffer of size 0 is not written. Returns the found bits.
uint32_t PciIdsLookup  (const char* text, size_t size, uint16_t vendorID, uint16_t deviceID,
                        char* vendorName, size_t vendorSize, char* deviceName, size_t deviceSize);
// The same from the list file.
uint32_t PciIdsFind    (uint16_t vendorID, uint16_t deviceID, char* vendorName, size_t vendorSize,
                        char* deviceName, size_t deviceSize);
// The list file's path (default "/usr/share/misc/pci.ids"); null restores it.
void     PciIdsSetPath (const char* path);

// YReg: program settings in the settings store (user hive before machine hive).
// On Linux the store is the program's own: two hive files, the user's under
// $XDG_CONFIG_HOME/qorvandel/ and the machine's in a configurable folder (/etc/qorvandel by
// default, or $QOR_MACHINE_CONFIG_DIR); $QOR_SETTINGS_DIR puts both in one folder, and the
// value "private" in a temporary folder of the process's own (test programs). Every write
// replaces its hive file atomically.
// Key paths are case-insensitive, "\"-separated and at most 260 characters long. Failures
// return 0 and set the library's last error (YErrGetLastError).
#pragma once

#include <cstddef>
#include <cstdint>

// ---- flags -----------------------------------------------------------------------------------
constexpr uint32_t YREG_SKIPMACHINE = 0x01;   // reads and deletions skip the machine hive
constexpr uint32_t YREG_SERVICEBASE = 0x02;   // base key "Software\Vexnet\"
constexpr uint32_t YREG_MACHINE     = 0x04;   // skip the user hive; writes go to the machine hive
constexpr uint32_t YREG_FLUSH       = 0x08;   // the write reaches the disk before the call returns
constexpr uint32_t YREG_FULLPATH    = 0x10;   // the key name is a full path below the hive
constexpr uint32_t YREG_MULTISTRING = 0x80;   // YRegSaveData stores a multi-string value

// ---- value types -----------------------------------------------------------------------------
constexpr uint32_t YREG_TYPE_STRING      = 1;
constexpr uint32_t YREG_TYPE_BINARY      = 3;
constexpr uint32_t YREG_TYPE_DWORD       = 4;
constexpr uint32_t YREG_TYPE_MULTISTRING = 7;

// ---- limits and error codes besides those of YErr.h -----------------------------------------
constexpr size_t   YREG_MAXPATH          = 260;
constexpr uint32_t YREG_ERR_INVALID_DATA = 13;    // a hive file that does not parse
constexpr uint32_t YREG_ERR_PATH_TOO_LONG = 206;
constexpr uint32_t YREG_ERR_MORE_DATA    = 234;   // the buffer is too small for the value
constexpr uint32_t YREG_ERR_NO_MORE_ITEMS = 259;  // enumeration index past the last subkey
constexpr uint32_t YREG_ERR_NOT_EMPTY    = 5;     // YRegDeleteKey of a key that has subkeys

// ---- YRegSetStoreRoot options ----------------------------------------------------------------
constexpr uint32_t YREG_STORE_MACHINE_READONLY = 0x01;   // machine writes fail with 5

// ---- reading ---------------------------------------------------------------------------------
int YRegGetBaseKey   (uint32_t flags, char* buffer, size_t bufferChars);
// type and bytesRead may be null. A value larger than the buffer fails with YREG_ERR_MORE_DATA
// and sets bytesRead to its size.
int YRegLoadData     (const char* keyname, const char* valuename, uint32_t flags, uint32_t* type,
                      void* buffer, size_t buffersize, size_t* bytesRead);
// A DWORD value comes as "%u"; any other value is cut to the buffer and terminated.
int YRegLoadString   (const char* keyname, const char* valuename, uint32_t flags, char* buffer,
                      size_t bufferChars);
// A string value is parsed with base 0 ("0x" hex, leading-zero octal); other types leave
// *value as it is.
int YRegLoadValue    (const char* keyname, const char* valuename, uint32_t flags, uint32_t* value);

// ---- writing ---------------------------------------------------------------------------------
int YRegSaveData     (const char* keyname, const char* valuename, uint32_t flags, const void* data,
                      size_t bytes);
int YRegSaveString   (const char* keyname, const char* valuename, uint32_t flags, const char* string);
int YRegSaveValue    (const char* keyname, const char* valuename, uint32_t flags, uint32_t value);

// ---- deleting --------------------------------------------------------------------------------
// Also deletes every parent key that the deletion leaves without values and subkeys.
int YRegDeleteValue  (const char* keyname, const char* valuename, uint32_t flags);
// A key that still has subkeys is not deleted (YREG_ERR_NOT_EMPTY).
int YRegDeleteKey    (const char* keyname, uint32_t flags);

// ---- subkeys ---------------------------------------------------------------------------------
// "%s\%s" of baseKeyName and its subkey number index (case-insensitive name order).
int YRegEnumKey      (const char* baseKeyName, uint32_t flags, uint32_t index, char* keyNameBuffer,
                      size_t bufferChars);
int YRegGetNumSubKeys(const char* keyName, uint32_t flags, uint32_t* numSubKeys);

// ---- module life -----------------------------------------------------------------------------
// Drops the settings kept in memory for readers (by YLibExit, before the leak report); later
// reads load them from the file each time.
void YRegDestroy     ();

// ---- test and tool interface -----------------------------------------------------------------
// Points the hives at other folders: the user hive is <userDir>/user.reg, the machine hive
// <machineDir>/machine.reg. A null folder restores its default.
void YRegSetStoreRoot(const char* userDir, const char* machineDir, uint32_t options = 0);
// In a process forked from one that gave itself a private store ($QOR_SETTINGS_DIR=private):
// takes a store of its own holding the parent's hive files, so that neither process changes or
// removes the other's. 0 when the new folder cannot be made or filled.
int  YRegRenewPrivateStore();

// Profile: in-memory settings documents in the form of a text file of "[section]" headers and
// key=value lines, where a value may be a comma-separated list ("a,b" between double quotes is
// one item). Files are read whole through the file layer (archives too), answered through typed
// queries, extended and replaced through typed additions, and written back in a canonical form.
//
// - Reading takes the bytes as they are: no white space is trimmed, names compare and hash
//   without regard to case, repeated keys and headers accumulate, malformed lines are skipped and
//   key lines before the first header are ignored. A zero byte ends the text.
// - Writing puts each section, then its keys in creation order with their values joined by ",",
//   then an empty line; CR LF ends every line. A value with a comma, and an empty value, is
//   written between double quotes. The file is replaced only by a complete write.
// - Texts live in 4 KB string blocks of the profile; sections and keys are never removed.
// - Null arguments end the process with the argument's check. Main thread only.
#pragma once

#include "Base/CUnreal.h"
#include "Base/Handle.h"

#include <cstddef>
#include <cstdint>
#include <string>

// ---- constants -------------------------------------------------------------------------------
constexpr size_t   PROFILE_PATH_CHARS   = 260;    // a path with its terminator
constexpr size_t   PROFILE_BLOCK_BYTES  = 4096;   // text of a string block, at least

// ---- types -----------------------------------------------------------------------------------
class Profile;
typedef Profile* HPROFILE;

typedef void (*PROFILEENUMSECTIONSPROC)(const char* section, uintptr_t userData);
// The key's first value.
typedef void (*PROFILEENUMKEYSPROC)    (const char* key, const char* value, uintptr_t userData);

// ---- life and files ----------------------------------------------------------------------------
HPROFILE    ProfileCreate          ();
void        ProfileDestroy         (HPROFILE profile);   // null is ignored
// 1 when the file was read and parsed; 0, with the profile unchanged, when it cannot be read or
// its path is longer than PROFILE_PATH_CHARS - 1. Trailing white space of the path is cut.
int         ProfileLoad            (HPROFILE profile, const char* path);
// Parses text already in memory (merging with what the profile holds); 1.
int         ProfileLoadFromMemory  (HPROFILE profile, const char* text, size_t length);
// 1 when the whole text was written and the file replaced; 0, with any old file unchanged, when
// the file cannot be written, the path is too long or the profile holds a text the format cannot
// carry (see ProfileFormat).
int         ProfileSave            (HPROFILE profile, const char* path);
// The text ProfileSave writes. 0 when a name or value cannot be read back as it is: a CR or LF
// anywhere; a "]" in a section name; an empty key, a key with "=" after its first character or one
// that begins with "[" or "//"; a value that needs quoting (a comma, empty, or a leading quote)
// and holds a double quote.
int         ProfileFormat          (HPROFILE profile, std::string* text);

// ---- additions (append one value) and replacements (the key's only value); each returns 1 -------
int         ProfileAddBool         (HPROFILE profile, const char* section, const char* key, int value);
int         ProfileSetBool         (HPROFILE profile, const char* section, const char* key, int value);
int         ProfileAddInt          (HPROFILE profile, const char* section, const char* key, int32_t value);
int         ProfileSetInt          (HPROFILE profile, const char* section, const char* key, int32_t value);
int         ProfileAddInt64        (HPROFILE profile, const char* section, const char* key, int64_t value);
int         ProfileSetInt64        (HPROFILE profile, const char* section, const char* key, int64_t value);
int         ProfileAddFloat        (HPROFILE profile, const char* section, const char* key, float value);
int         ProfileSetFloat        (HPROFILE profile, const char* section, const char* key, float value);
int         ProfileAddUnreal       (HPROFILE profile, const char* section, const char* key, const CUnreal* value);
int         ProfileSetUnreal       (HPROFILE profile, const char* section, const char* key, const CUnreal* value);
int         ProfileAddString       (HPROFILE profile, const char* section, const char* key, const char* value);
int         ProfileSetString       (HPROFILE profile, const char* section, const char* key, const char* value);

// ---- queries: value number `index` of the key; 0 and a zero result when there is none ---------
int         ProfileGetBool         (HPROFILE profile, const char* section, const char* key, bool* value, uint32_t index);
// A value beginning with a single quote is a character constant ('abcd', first byte highest).
int         ProfileGetInt          (HPROFILE profile, const char* section, const char* key, int32_t* value,
                                    uint32_t index);
int         ProfileGetInt64        (HPROFILE profile, const char* section, const char* key, int64_t* value,
                                    uint32_t index);
int         ProfileGetFloat        (HPROFILE profile, const char* section, const char* key, float* value,
                                    uint32_t index);
int         ProfileGetUnreal       (HPROFILE profile, const char* section, const char* key, CUnreal* value,
                                    uint32_t index);
// Cut to size - 1 characters and terminated; empty when there is no such value.
int         ProfileGetString       (HPROFILE profile, const char* section, const char* key, char* buffer,
                                    size_t size, uint32_t index);
const char* ProfileGetValue        (HPROFILE profile, const char* section, const char* key, uint32_t index);
uint32_t    ProfileGetValueCount   (HPROFILE profile, const char* section, const char* key);
// The first value equal to the text without regard to case, or -1.
int32_t     ProfileFindValue       (HPROFILE profile, const char* section, const char* key, const char* value);
int         ProfileHasSection      (HPROFILE profile, const char* section);
// In creation order. The key enumeration's section must exist.
void        ProfileEnumSections    (HPROFILE profile, PROFILEENUMSECTIONSPROC callback, uintptr_t userData);
void        ProfileEnumKeys        (HPROFILE profile, const char* section, PROFILEENUMKEYSPROC callback,
                                    uintptr_t userData);

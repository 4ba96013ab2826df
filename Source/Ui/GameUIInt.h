// Shared internals of the game interface module.
#pragma once

#include <string>

// Writes the bytes to path + ".tmp" and renames it over path: a failed write keeps the old file.
bool GameUIReplaceFile(const char* path, const std::string& bytes);
// Whether a loose or packed file of that name exists.
bool GameUIFileExists(const char* path);
// A whole loose file; false when it cannot be read.
bool GameUIReadFile(const char* path, std::string* bytes);

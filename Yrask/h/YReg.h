// YReg: program settings in the settings store (user hive before machine hive).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t YREG_SKIPMACHINE = 0x01;
constexpr uint32_t YREG_SERVICEBASE = 0x02;
constexpr uint32_t YREG_MACHINE     = 0x04;
constexpr uint32_t YREG_FLUSH       = 0x08;
constexpr uint32_t YREG_FULLPATH    = 0x10;
constexpr uint32_t YREG_MULTISTRING = 0x80;

int YRegLoadValue (const char* keyname, const char* valuename, uint32_t flags, uint32_t* value);
int YRegSaveValue (const char* keyname, const char* valuename, uint32_t flags, uint32_t value);
int YRegLoadString(const char* keyname, const char* valuename, uint32_t flags, char* buffer, size_t bufferChars);
int YRegSaveString(const char* keyname, const char* valuename, uint32_t flags, const char* string);

// CompDecoration: file names of item art by race and sex. A base name from the item tables gets
// a race and sex suffix ("_HuM", "_F", "_U"); texture names also get the folder of their skin
// section and the ".PXP" extension. The first variant that exists is chosen.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NUM_TEXCOMPONENT_SECTIONS = 10;
constexpr uint32_t UNITSEX_MALE              = 0;
constexpr uint32_t UNITSEX_FEMALE            = 1;
constexpr uint32_t UNITSEX_NONE              = 2;
constexpr uint32_t UNITSEX_LAST              = 3;
// Longest decorated name, without the terminator; longer ones are refused.
constexpr size_t   COMPDECORATION_MAX_NAME   = 259;
// System message category of the component code.
constexpr uint32_t COMPONENT_MSG_CATEGORY    = 16;

// ---- interface -------------------------------------------------------------------------------
// The skin section's name, which is also the name of its texture folder ("ArmUpperTexture").
const char* CompDecorationSectionName       (uint32_t section);
// "_<race><sex>", "_<sex>" or "" into buffer; with race but without sex is fatal.
const char* CompDecorationSuffix            (uint32_t race, uint32_t sex, int includeRace, int includeSex,
                                             char* buffer, size_t size);
// The race and sex variant of a model name that exists, else the unisex one, else "" (reported).
const char* CompDecorateObjectComponentName (const char* fileName, char* buffer, size_t size, uint32_t race,
                                             uint32_t sex);
// "Item\TextureComponents\<Section>\<stem>[_U|_<sex>].PXP" for the first variant found (either
// image type), else "" (reported).
const char* CompDecorateTextureComponentName(const char* string, uint32_t section, char* buffer, size_t size,
                                             uint32_t sex, int includeSex);

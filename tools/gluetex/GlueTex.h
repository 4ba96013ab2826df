// GlueTex: the textures of the pre-game screens, drawn by code and written as 32-bit TGA files
// (top row first, 8 alpha bits). Names are the game's paths ("Interface\Glues\..."); a layout
// or model names them without their extension or with ".blp", which the texture service maps
// to the ".tga" written here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct GLUETEXTURE {
  const char*       name;       // game path with "\" separators, ".tga" included
  uint16_t          width;
  uint16_t          height;
  // 0xAARRGGBB of the pixel at column x, row y (row 0 at the top).
  uint32_t          (*pixel)(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
};

const GLUETEXTURE*  GlueTexList         (size_t* count);
// The file bytes of one texture.
std::string         GlueTexEncode       (const GLUETEXTURE& texture);
// Writes every texture under root (directories made as needed); false with *error naming the
// file that could not be written.
bool                GlueTexWriteAll     (const char* root, std::string* error);

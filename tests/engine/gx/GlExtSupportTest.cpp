// The extension probe's token rule, on extension strings of the test's own.
#include "gx/CGxDeviceOpenGL/GlExtSupport.h"

#include <gtest/gtest.h>

TEST(GlExtSupport, WholeTokensIgnoringCase) {
  const char* list = "GL_ARB_multitexture GL_EXT_texture_compression_s3tc  GL_EXT_bgra\tGL_SGIS_generate_mipmap ";
  struct Row {
    const char* extensions;
    const char* name;
    int         present;
  };
  const Row rows[] = {
      {list, "GL_ARB_multitexture", 1},
      {list, "gl_arb_MULTITEXTURE", 1},
      {list, "GL_EXT_texture_compression", 0},        // only the start of a longer token
      {list, "GL_EXT_texture_compression_s3tc", 1},
      {list, "texture_compression_s3tc", 0},           // only the end of a token
      {list, "GL_EXT_bgra", 1},                        // between two kinds of blank
      {list, "GL_SGIS_generate_mipmap", 1},            // before a trailing blank
      {list, "GL_ARB", 0},
      {list, "", 0},
      {"", "GL_EXT_bgra", 0},
      {nullptr, "GL_EXT_bgra", 0},
      {"GL_EXT_bgra", nullptr, 0},
      {"GL_EXT_bgra", "GL_EXT_bgra", 1},                // the only token
      {"GL_EXT_bgraX GL_EXT_bgr", "GL_EXT_bgra", 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(GlExtIsPresent(row.extensions, row.name), row.present)
        << (row.extensions ? row.extensions : "(null)") << " / " << (row.name ? row.name : "(null)");
}

TEST(GlExtSupport, ForgetLeavesOneUnitAndNoFeatures) {
  GlExtForget();
  EXPECT_EQ(g_glExt.m_probed, 0);
  EXPECT_EQ(g_glExt.m_maxTextureUnits, 1);
  EXPECT_EQ(g_glExt.m_maxAnisotropy, 1.0f);
  for (int ext = 0; ext < GlExts_Last; ++ext)
    EXPECT_FALSE(GlExtHas((EGlExt)ext)) << ext;
}

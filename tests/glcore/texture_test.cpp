/*
 * Follows textures from creation through upload, update, rebinding and reset. Creation only
 * registers the bytes and picks a format from their number; the first bind or update uploads them,
 * and later binds reuse the GPU copy until glCoreTextureReset or a re-initialising frame entry
 * drops it. Indices count up from 0 after the fixture's restart, so the order of creation fixes
 * the numbers that the tests expect.
 */
#include <gtest/gtest.h>

#include "fixture.h"

using namespace glcore;
using glcore_testing::FakeGlTest;
using Calls = std::vector<std::string>;

TEST_F(FakeGlTest, TexturesGetIndicesInCallOrderAndFormatsFromLength) {
  struct Row {
    int w, h;
    size_t bytes;
    std::optional<int> format;
  };
  // 4 x 2 is 8 pixels, so 8, 24 and 32 bytes mean 1, 3 and 4 bytes a pixel. 16 bytes would be 2 a
  // pixel, which has no format.
  const Row rows[] = {
      {4, 2, 8, GL_ALPHA},      {4, 2, 24, GL_RGB},   {4, 2, 32, GL_RGBA},
      {4, 2, 16, std::nullopt}, {8, 8, 64, GL_ALPHA},  // an invalid length still uses index 3
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    // Needed because the check below wants the error exactly when this row has no format; an
    // earlier row's line would spoil it.
    log.clear();
    const Row& r = rows[i];
    EXPECT_EQ(glCoreTextureCreate(r.w, r.h, std::vector<uint8_t>(r.bytes)),
              static_cast<TextureIndex>(i));
    EXPECT_EQ(glcore_texture_entry(static_cast<TextureIndex>(i))->format, r.format);
    EXPECT_EQ(log.contains("ERROR", "glCoreTextureCreate: Invalid data range"), !r.format);
  }
  // The invalid texture is counted too, so the next free index is 5.
  EXPECT_EQ(glCore_tidx, 5);
  EXPECT_TRUE(gl.calls.empty());  // creation never touches GL
}

TEST_F(FakeGlTest, UploadUsesFilterAndWrapDefaultsOrGiven) {
  struct Row {
    // Empty means neither is given, one value is the filter, and two are the filter and the wrap
    // mode.
    std::vector<int> extra;  // the optional arguments given
    const char* filter;
    const char* wrap;
  };
  const Row rows[] = {{{}, "GL_LINEAR", "GL_CLAMP"},
                      {{GL_NEAREST}, "GL_NEAREST", "GL_CLAMP"},
                      {{GL_LINEAR, GL_REPEAT}, "GL_LINEAR", "GL_REPEAT"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.filter + std::string(" ") + r.wrap);
    gl.clear();
    const std::vector<uint8_t> px(16 * 3, 1);
    const TextureIndex t = r.extra.empty() ? glCoreTextureCreate(4, 4, px)
                           : r.extra.size() == 1
                               ? glCoreTextureCreate(4, 4, px, r.extra[0])
                               : glCoreTextureCreate(4, 4, px, r.extra[0], r.extra[1]);
    ASSERT_TRUE(_glCoreTextureBind(t));
    // next_name is what the recorder hands out next, so the texture just uploaded has the name
    // before it.
    const std::string n = std::to_string(gl.next_name - 1);
    EXPECT_EQ(
        gl.text(),
        (Calls{
            "glGenTextures(1)", "glBindTexture(GL_TEXTURE_2D, " + n + ")",
            std::string("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, ") + r.filter + ")",
            std::string("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, ") + r.filter + ")",
            std::string("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, ") + r.wrap + ")",
            std::string("glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, ") + r.wrap + ")",
            "glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, data)",
            "glBindTexture(GL_TEXTURE_2D, " + n + ")"}));
  }
}

TEST_F(FakeGlTest, BindCacheUploadsOncePerFrameAndRebindsAfterFrameEntry) {
  const TextureIndex a = rgba_texture(4, 4);
  const TextureIndex b = rgba_texture(4, 4);
  _glCoreTextureBind(a);
  // The texture is already current, so this second bind adds no GL call.
  _glCoreTextureBind(a);
  EXPECT_EQ(gl.text_of("glTexImage2D").size(), 1u);
  EXPECT_EQ(gl.text_of("glBindTexture").size(), 2u);  // the upload's and the bind step's
  // Makes b current, so that going back to a needs a real bind.
  _glCoreTextureBind(b);
  _glCoreTextureBind(a);  // already uploaded: a bind, no upload
  EXPECT_EQ(gl.text_of("glTexImage2D").size(), 2u);
  EXPECT_EQ(gl.text_of("glBindTexture").back(), "glBindTexture(GL_TEXTURE_2D, 1)");

  // Without a hook the frame entry keeps uploads but forgets the bound name.
  glCoreInit();  // first call re-initialises: drops both
  gl.clear();
  _glCoreTextureBind(a);
  glCoreInit();
  _glCoreTextureBind(a);
  EXPECT_EQ(gl.text_of("glTexImage2D").size(), 1u);
  // Two binds come from the first use, for the upload and the bind step, and one from the bind
  // after the frame entry, which had forgotten the current texture.
  EXPECT_EQ(gl.text_of("glBindTexture").size(), 3u);

  // With a hook every frame uploads again.
  glCore_registerhook([] {});
  gl.clear();
  for (int i = 0; i < 3; ++i) {
    glCoreInit();
    _glCoreTextureBind(a);
  }
  EXPECT_EQ(gl.text_of("glTexImage2D").size(), 3u);
  // The old GPU copy is dropped at each hook frame, so each upload also needs a new name.
  EXPECT_EQ(gl.text_of("glGenTextures").size(), 3u);
}

// The caller's array is copied at creation, whereas the block returned by glCoreTextureData is
// what later uploads read. Changes to that block reach the GPU only through glCoreTextureUpdate.
TEST_F(FakeGlTest, TableKeepsItsOwnCopyAndDataIsTheLiveBlock) {
  std::vector<uint8_t> px(4 * 4, 10);
  const TextureIndex t = glCoreTextureCreate(4, 4, px);
  px[0] = 99;              // the caller's array is not the texture's
  glCoreTextureUpdate(t);  // no GPU copy: uploads, then replaces with the same bytes
  ASSERT_EQ(gl.uploads.size(), 2u);
  EXPECT_FALSE(gl.uploads[0].sub_image);
  EXPECT_TRUE(gl.uploads[1].sub_image);
  EXPECT_EQ(gl.uploads[1].pixels, gl.uploads[0].pixels);
  EXPECT_EQ(gl.uploads[0].pixels[0], 10);

  (*glCoreTextureData(t))[0] = 77;
  glCoreTextureUpdate(t);
  // Just one more than before: the GPU copy exists now, so the update replaces its image without a
  // first upload.
  ASSERT_EQ(gl.uploads.size(), 3u);
  EXPECT_EQ(gl.uploads[2].pixels[0], 77);
  EXPECT_EQ(gl.text_of("glTexSubImage2D").back(),
            "glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_ALPHA, GL_UNSIGNED_BYTE, data)");
}

// A block registered in place is the texture's block itself: same index and format rules as
// a copied one, no GL call, and the data query and uploads see the caller's memory.
TEST_F(FakeGlTest, BlockRegisteredInPlaceIsTheTexturesOwn) {
  // The 5 bytes after the 32-byte block must not show up in the texture's size or its upload. The
  // table points into this vector, so it has to outlive each use of the texture.
  std::vector<uint8_t> memory(4 * 2 * 4 + 5, 10);
  const std::span<uint8_t> block(memory.data(), 4 * 2 * 4);
  // Takes index 0 with an ordinary copied texture, showing that both ways of creating share one
  // counter.
  EXPECT_EQ(glCoreTextureCreate(4, 2, std::vector<uint8_t>(8)), 0);
  const TextureIndex t = glcore_texture_create_in_place(4, 2, block, GL_LINEAR, GL_REPEAT);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(glCore_tidx, 2);
  EXPECT_TRUE(gl.calls.empty());
  EXPECT_EQ(glcore_texture_entry(t)->format, GL_RGBA);
  EXPECT_EQ(glcore_texture_entry(t)->wrap, GL_REPEAT);
  EXPECT_EQ(glCoreTextureData(t)->data(), memory.data());
  EXPECT_EQ(glCoreTextureData(t)->size(), block.size());
  // Written after registration but before the first bind, so the upload has to contain 55.
  memory[0] = 55;
  ASSERT_TRUE(_glCoreTextureBind(t));
  ASSERT_EQ(gl.uploads.size(), 1u);
  EXPECT_EQ(gl.uploads[0].pixels, std::vector<uint8_t>(memory.begin(), memory.begin() + 32));

  log.clear();
  // 7 bytes cannot cover 8 pixels. The index is used up all the same, and the error carries
  // glCoreTextureCreate's name.
  const TextureIndex bad =
      glcore_texture_create_in_place(4, 2, std::span<uint8_t>(memory.data(), 7));
  EXPECT_EQ(bad, 2);
  EXPECT_FALSE(glcore_texture_entry(bad)->format);
  EXPECT_TRUE(log.contains("ERROR", "glCoreTextureCreate: Invalid data range"));
}

TEST_F(FakeGlTest, RowsNotAMultipleOfFourBytesReachOpenGLWhole) {
  struct Row {
    int w, h, bpp;
  };
  // Rows of 1, 2, 6 and 15 bytes, then 12 as the aligned case. With OpenGL's default unpack
  // alignment of 4, a 15-byte row would be read as 16 and shift the rows that follow.
  for (const Row r : {Row{1, 8, 1}, Row{2, 4, 1}, Row{6, 3, 1}, Row{5, 3, 3}, Row{3, 2, 4}}) {
    SCOPED_TRACE(std::to_string(r.w) + " wide, " + std::to_string(r.bpp) + " bytes");
    gl.clear();
    std::vector<uint8_t> px(static_cast<size_t>(r.w * r.h * r.bpp));
    // The largest image has 45 bytes, so the values never repeat within one and a shifted row
    // cannot go unnoticed.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i + 1);
    const TextureIndex t = glCoreTextureCreate(r.w, r.h, px);
    glCoreTextureUpdate(t);  // the upload, then the whole image again
    ASSERT_EQ(gl.uploads.size(), 2u);
    EXPECT_EQ(gl.uploads[0].pixels, px);
    EXPECT_EQ(gl.uploads[1].pixels, px);
  }
}

TEST_F(FakeGlTest, QueriesOfUnknownIndicesLogAndReturnNothing) {
  rgba_texture(8, 2);
  EXPECT_EQ(glCoreTextureWidth(0), 8);
  EXPECT_EQ(glCoreTextureHeight(0), 2);
  EXPECT_EQ(glCoreTextureWidth(5), std::nullopt);
  EXPECT_EQ(glCoreTextureHeight(-1), std::nullopt);
  EXPECT_EQ(glCoreTextureData(1), std::nullopt);
  // Updating binds first, so the failure is logged under glCoreTextureBind's name.
  glCoreTextureUpdate(9);
  EXPECT_FALSE(_glCoreTextureBind(3));
  const std::vector<std::string> expected = {
      "glCoreTextureWidth: unbound index 5", "glCoreTextureHeight: unbound index -1",
      "glCoreTextureData: unbound index 1", "glCoreTextureBind: unbound index 9",
      "glCoreTextureBind: unbound index 3"};
  ASSERT_EQ(log.lines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(log.lines()[i].type, "ERROR");
    EXPECT_EQ(log.lines()[i].message, expected[i]);
  }
  EXPECT_TRUE(gl.calls.empty());
}

TEST_F(FakeGlTest, ResetDeletesOnlyUploadedTextures) {
  const TextureIndex a = rgba_texture(4, 4);
  // Never bound, so it has no GPU copy and no reset may try to delete it.
  rgba_texture(4, 4);
  glCoreTextureReset();
  EXPECT_TRUE(gl.calls.empty());
  _glCoreTextureBind(a);
  gl.clear();
  glCoreTextureReset();
  // The second reset finds nothing uploaded and adds no call. In the expected text, the first 1 is
  // the count and the second the name.
  glCoreTextureReset();
  EXPECT_EQ(gl.text(), Calls{"glDeleteTextures(1, 1)"});
  // The table entry survives a reset; only its GPU copy is gone.
  EXPECT_FALSE(glcore_texture_entry(a)->uploaded);
}

TEST_F(FakeGlTest, FailedNameGenerationLogsAndRetriesNextBind) {
  const TextureIndex t = rgba_texture(4, 4);
  gl.fail_generate = true;
  _glCoreTextureBind(t);
  EXPECT_TRUE(log.contains("ERROR", "_glCoreTextureInit: failed to generate texture"));
  EXPECT_FALSE(glcore_texture_entry(t)->uploaded);
  EXPECT_TRUE(gl.text_of("glTexImage2D").empty());
  // With no name generated, the upload and its own bind are skipped, and only the bind step runs,
  // with name 0.
  EXPECT_EQ(gl.text_of("glBindTexture"), Calls{"glBindTexture(GL_TEXTURE_2D, 0)"});
  gl.fail_generate = false;
  // The failed attempt must not count as the current texture, or this bind would be skipped and
  // nothing would be uploaded.
  _glCoreTextureBind(t);
  EXPECT_EQ(gl.text_of("glTexImage2D").size(), 1u);
}

TEST_F(FakeGlTest, HighTextureNamesAreValid) {
  // Mesa's names rise frame after frame; 1281 is GL_INVALID_VALUE's number but a name.
  gl.next_name = GL_INVALID_VALUE;
  const TextureIndex t = rgba_texture(4, 4);
  _glCoreTextureBind(t);
  EXPECT_TRUE(glcore_texture_entry(t)->uploaded);
  EXPECT_EQ(glcore_texture_entry(t)->name, 1281u);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(FakeGlTest, TextureWithoutFormatIsNeverUploadedOrDrawn) {
  // 5 bytes for 16 pixels match no format, but the texture still gets index 0.
  const TextureIndex t = glCoreTextureCreate(4, 4, std::vector<uint8_t>(5));
  // Drops the error logged at creation, so the three lines counted below come from the bind and
  // the two draws.
  log.clear();
  EXPECT_FALSE(_glCoreTextureBind(t));
  glCoreTextureDraw(0, 0, 0, 0, t, 0, 0, 1, 1, 0);
  const PolygonPoint pts[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}};
  glCoreTexturePolygonDraw(0, 0, pts, t, 0);
  // The draws give up before touching the matrix, not just before the upload.
  EXPECT_TRUE(gl.calls.empty());
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].message, "glCoreTextureBind: no pixel format for index 0");
  EXPECT_EQ(log.lines()[1].message, "glCoreTextureDraw: no pixel format for index 0");
}

/*
 * Runs the file compression helpers and the packtool path functions on real files in a temporary
 * folder that the fixture makes anew for each test. A test plants its input with u8vector_to_file,
 * makes the call, then looks at the answer and at what is left on disk, since a wrong file left
 * behind matters as much as a wrong result. Failure cases compare the old contents byte for byte.
 * Where log lines count, a LogCapture is set up before the call.
 */
#include "core/file_compress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/compress.h"
#include "core/u8vector.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using core::u8vector;
using testing_support::LogCapture;
using testing_support::TempDir;

class FileCompress : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir_.path() / name).string(); }
  // Counts direct children without descending, so a tree such as x/y counts once. The empty braces
  // make a default directory_iterator, which is the end iterator.
  std::size_t entries() const {
    return std::size_t(std::distance(fs::directory_iterator(dir_.path()), {}));
  }
  TempDir dir_;
};

TEST_F(FileCompress, QuickCompressAndDecompressSwapTheFiles) {
  const u8vector plain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  core::u8vector_to_file(plain, at("a"));
  EXPECT_TRUE(core::quick_compress(at("a")));
  EXPECT_FALSE(fs::exists(at("a")));
  // Ten bytes are stored as they are behind a leading 0 byte, so the file holds 11 bytes: 0, then
  // 1 to 10.
  u8vector expect = {0};
  expect.insert(expect.end(), plain.begin(), plain.end());
  EXPECT_EQ(core::file_to_u8vector(at("a.flz")), expect);

  // The argument is the name without ".flz"; the call reads a.flz and writes a.
  EXPECT_TRUE(core::quick_decompress(at("a")));
  EXPECT_FALSE(fs::exists(at("a.flz")));
  EXPECT_EQ(core::file_to_u8vector(at("a")), plain);
  // A temporary file left by either direction would raise this count.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FileCompress, EmptyFileBecomesOneZeroByte) {
  core::u8vector_to_file(u8vector{}, at("e"));
  EXPECT_TRUE(core::compress_file(at("e"), at("e.flz")));
  EXPECT_EQ(core::file_to_u8vector(at("e.flz")), u8vector{0});
}

TEST_F(FileCompress, FailedDecompressionKeepsTheCompressedFile) {
  LogCapture log;
  // 0x40 is 0100 0000 in binary, so its top three bits are 010, which is neither of the FastLZ
  // levels (000 and 001). The first byte is 1 and not the 0 of stored data, so the decoder is
  // reached and refuses.
  core::u8vector_to_file(u8vector{1, 0x40, 'x'}, at("b.flz"));  // level mark 010
  // Unlike b, c already has an unpacked file, so the test covers both a target that must not
  // appear and one that must not be overwritten.
  core::u8vector_to_file(u8vector{'o', 'l', 'd'}, at("c"));
  core::u8vector_to_file(u8vector{1, 0x40, 'x'}, at("c.flz"));
  EXPECT_FALSE(core::quick_decompress(at("b")));
  EXPECT_FALSE(core::quick_decompress(at("c")));
  EXPECT_TRUE(fs::exists(at("b.flz")));
  EXPECT_FALSE(fs::exists(at("b")));
  EXPECT_TRUE(fs::exists(at("c.flz")));
  EXPECT_EQ(core::file_to_u8vector(at("c")), (u8vector{'o', 'l', 'd'}));  // old content intact
  EXPECT_TRUE(log.contains("ERROR", "fastlz: decompression failed"));
}

TEST_F(FileCompress, FileLargerThanTheDecompressionCapIsRefused) {
  LogCapture log;
  // One byte over the cap of 200 and exactly on it, to pin the comparison at its edge.
  const u8vector big(201, 'b'), fits(200, 'f');
  core::u8vector_to_file(big, at("big"));
  core::u8vector_to_file(fits, at("fits"));
  try {
    core::quick_compress(at("big"), 200);
    // Reached when nothing is thrown. The try block is used in place of EXPECT_THROW because the
    // message text is checked too.
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "compress-file: " + at("big") +
                                         " holds 201 bytes, more than the 200 that decompression "
                                         "accepts");
  }
  EXPECT_EQ(core::file_to_u8vector(at("big")), big);
  EXPECT_FALSE(fs::exists(at("big.flz")));
  // At the cap the ".flz" reads back under the same cap.
  EXPECT_TRUE(core::quick_compress(at("fits"), 200));
  EXPECT_TRUE(core::quick_decompress(at("fits"), 200));
  EXPECT_EQ(core::file_to_u8vector(at("fits")), fits);
  EXPECT_EQ(entries(), 2u);
}

TEST_F(FileCompress, MissingSourceChangesNothing) {
  // The target exists while its source m does not, so opening the target before checking the
  // source would destroy this content.
  core::u8vector_to_file(u8vector{0, 'z'}, at("m.flz"));
  EXPECT_FALSE(core::quick_compress(at("m")));  // must not touch m.flz
  EXPECT_FALSE(core::compress_file(at("none"), at("none.flz")));
  EXPECT_EQ(core::file_to_u8vector(at("m.flz")), (u8vector{0, 'z'}));
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FileCompress, PrepCreatesFoldersBelowTheBase) {
  const std::string base = dir_.path().string();
  // The call makes the parent folders and returns the joined path, but does not create z.txt
  // itself.
  EXPECT_EQ(core::packtool_prep("x/y/z.txt", base), base + "/x/y/z.txt");
  EXPECT_TRUE(fs::is_directory(at("x/y")));
  EXPECT_EQ(core::packtool_prep("z.txt", base), base + "/z.txt");
  EXPECT_EQ(entries(), 1u);  // only x
}

TEST_F(FileCompress, PrepRefusesPathsLeavingTheBase) {
  // The base sits one level below the temporary folder, so anything that climbs out lands beside
  // inner, where entries() sees it.
  const std::string base = (dir_.path() / "inner").string();
  fs::create_directory(base);
  // "a/../../z.txt" goes down one level and up two, so looking at the first part alone would miss
  // it. The empty path and "a/" name no file.
  for (const char* path : {"/etc/passwd", "../z.txt", "a/../../z.txt", "..", "", "a/"}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(core::packtool_prep(path, base), std::invalid_argument);
  }
  EXPECT_EQ(entries(), 1u);  // nothing created beside inner
}

TEST_F(FileCompress, PrepRefusesLinksLeadingOutOfTheBase) {
  const fs::path base = dir_.path() / "inner", outside = dir_.path() / "outside";
  fs::create_directories(base / "real");
  fs::create_directory(outside);
  fs::create_directory_symlink(outside, base / "out");
  fs::create_directory_symlink(base / "real", base / "in");
  // outside/f.txt does not exist, so this link dangles; the refusal must not depend on the target
  // being there.
  fs::create_symlink(outside / "f.txt", base / "f.txt");
  const u8vector data = core::u8vector_compress(u8vector(10, 'n'));
  // "out/new/z.txt" needs a new folder behind the link, so the check has to come before any folder
  // is made.
  for (const char* path : {"out/z.txt", "out/new/z.txt", "f.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(core::packtool_prep(path, base.string()), std::invalid_argument);
    // Overwriting is allowed here, so the refusal comes from the path and not from a file already
    // in place.
    EXPECT_THROW(core::packtool_unpack(path, data, true, base.string()), std::invalid_argument);
  }
  EXPECT_TRUE(fs::is_empty(outside)) << "nothing created or written outside";
  // A link that stays inside is followed.
  EXPECT_TRUE(core::packtool_unpack("in/sub/g.txt", data, false, base.string()));
  // The link in points to real, so in/sub/g.txt is read back through its real location.
  EXPECT_EQ(core::file_to_u8vector((base / "real/sub/g.txt").string()), u8vector(10, 'n'));
}

TEST_F(FileCompress, UnpackHonoursOverwrite) {
  const std::string base = dir_.path().string();
  const u8vector data = core::u8vector_compress(u8vector(100, 'n'));
  core::u8vector_to_file(u8vector{'o'}, at("f.txt"));
  {
    LogCapture log;
    EXPECT_FALSE(core::packtool_unpack("f.txt", data, false, base));
    // Leaving an existing file alone is an ordinary outcome: the call answers false and logs
    // nothing.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(core::file_to_u8vector(at("f.txt")), u8vector{'o'});
  }
  LogCapture log;
  EXPECT_TRUE(core::packtool_unpack("f.txt", data, true, base));
  EXPECT_TRUE(log.contains("SYSTEM", "packtool: extracting " + base + "/f.txt"));
  EXPECT_EQ(core::file_to_u8vector(at("f.txt")), u8vector(100, 'n'));
  // Without permission to overwrite, a new file is still written, and its folder d is made on the
  // way.
  EXPECT_TRUE(core::packtool_unpack("d/g.txt", data, false, base));
  EXPECT_EQ(core::file_to_u8vector(at("d/g.txt")), u8vector(100, 'n'));
}

}  // namespace

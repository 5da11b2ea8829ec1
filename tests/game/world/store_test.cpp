#include "game/world/store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using core::Value;
using game::clear_db;
using game::db_ref;
using game::db_set;
namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_text(const fs::path& p, const std::string& text) {
  std::ofstream(p) << text;
}

int warnings(const testing_support::LogCapture& log) {
  int n = 0;
  for (const auto& l : log.lines()) n += l.type == "WARNING";
  return n;
}

TEST(Store, RoundTripsTheGamesKeyShapes) {
  testing_support::TempDir dir;
  const std::string db = (dir.path() / "db-lore").string();
  struct Case {
    const char* name;
    Value key, value;
  };
  const Case cases[] = {
      {"symbol -> integer", Value::symbol("best"), Value(42)},
      {"symbol -> keyword", Value::symbol("stage"), Value::keyword("done")},
      {"symbol -> keyword with dashes", Value::symbol("mute-state"), Value::keyword("sound-only")},
      {"keyword -> integer", Value::keyword("fragment-index"), Value(3)},
      {"list -> integer", Value::list({Value::keyword("fragment-index"), Value(2)}), Value(7)},
      {"pair -> boolean", Value::dotted({Value(1)}, Value(4)), Value(true)},
      {"symbol -> string", Value::symbol("viewed"), Value("a \"quoted\" text")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db_set(db, c.key, c.value));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = db_ref(db, c.key);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, c.value);
  }
  // (fragment-index: 2) and fragment-index: are different keys.
  EXPECT_EQ(*db_ref(db, Value::keyword("fragment-index")), Value(3));
  EXPECT_FALSE(db_ref(db, Value::list({Value::keyword("fragment-index"), Value(3)})));
  // Every write renews the timestamp entry.
  EXPECT_TRUE(db_ref(db, Value::symbol("timestamp")));
}

TEST(Store, SettingOneKeyKeepsTheOthers) {
  testing_support::TempDir dir;
  const std::string db = (dir.path() / "dbal2").string();
  EXPECT_FALSE(db_ref(db, Value::symbol("best"))) << "first run: no store yet";
  db_set(db, Value::symbol("last"), Value(5));
  db_set(db, Value::symbol("best"), Value(9));
  db_set(db, Value::symbol("last"), Value(6));
  EXPECT_EQ(*db_ref(db, Value::symbol("last")), Value(6));
  EXPECT_EQ(*db_ref(db, Value::symbol("best")), Value(9));
}

TEST(Store, ClearingAMissingStoreCreatesAnEmptyOne) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-lore";
  EXPECT_TRUE(clear_db(db.string()));
  EXPECT_TRUE(fs::exists(db));
  EXPECT_EQ(Value::read(text_of(db)), Value::list({}));
}

TEST(Store, AMalformedOrUnreadableStoreReadsAsEmptyWithOneLogLine) {
  struct Case {
    const char* name;
    const char* text;  // null: a folder in place of the file
    const char* why;
  };
  const Case cases[] = {
      {"half a datum", "((best 3) (last", "Malformed store file"},
      {"empty file", "", "the file is empty"},
      {"not a list", "42", "not a list"},
      {"entry without value", "((best 3) (last))", "has no value"},
      {"binary junk", "\x01\x02(\xff", "Malformed store file"},
      {"a folder", nullptr, "it is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const fs::path db = dir.path() / "dbal2";
    if (c.text)
      write_text(db, c.text);
    else
      fs::create_directory(db);
    testing_support::LogCapture log;
    EXPECT_FALSE(db_ref(db.string(), Value::symbol("best")));
    ASSERT_EQ(warnings(log), 1);
    EXPECT_TRUE(log.contains("WARNING", db.string())) << "the line names the file";
    EXPECT_TRUE(log.contains("WARNING", c.why)) << log.lines()[0].message;
  }
}

TEST(Store, AWriteOverACorruptStoreStartsFromEmpty) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "dbal2";
  write_text(db, "((best 3) (last");
  testing_support::LogCapture log;
  EXPECT_TRUE(db_set(db.string(), Value::symbol("last"), Value(4)));
  EXPECT_EQ(*db_ref(db.string(), Value::symbol("last")), Value(4));
  EXPECT_EQ(warnings(log), 1);
}

TEST(Store, AFailedWriteIsLoggedAndLeavesTheStoreAsItWas) {
  // A missing folder (a read-only one would not stop root).
  testing_support::TempDir dir;
  const std::string db = (dir.path() / "no-such-folder" / "dbal2").string();
  testing_support::LogCapture log;
  EXPECT_FALSE(db_set(db, Value::symbol("best"), Value(1)));
  EXPECT_FALSE(clear_db(db));
  EXPECT_EQ(warnings(log), 2);
  EXPECT_TRUE(log.contains("WARNING", "was not written"));
  EXPECT_FALSE(fs::exists(db));
}

TEST(Store, WritesReplaceTheFileWhole) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-tutorial";
  db_set(db.string(), Value::symbol("stage"), Value::keyword("begin"));
  db_set(db.string(), Value::symbol("stage"), Value::keyword("done"));
  // No temporary files stay behind, and the file holds exactly one datum.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  EXPECT_EQ(Value::read_all(text_of(db)).size(), 1u);
}

// Reads are served from memory while the file stays as it was; any change to it is seen.
TEST(Store, AStoreChangedBehindTheGamesBackIsReadAnew) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-lore";
  const Value key = Value::symbol("a");
  write_text(db, "((a 1))");
  EXPECT_EQ(db_ref(db.string(), key), Value::integer(1));
  // Rewritten in place at once: same file, same size, maybe the same modification time.
  write_text(db, "((a 2))");
  EXPECT_EQ(db_ref(db.string(), key), Value::integer(2));
  // An old file, read twice, then changed in place with another modification time.
  const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(30);
  fs::last_write_time(db, old);
  EXPECT_EQ(db_ref(db.string(), key), Value::integer(2));
  EXPECT_EQ(db_ref(db.string(), key), Value::integer(2));
  write_text(db, "((a 3))");
  fs::last_write_time(db, old + std::chrono::seconds(1));
  EXPECT_EQ(db_ref(db.string(), key), Value::integer(3));
  // Replaced by the game's own write, and removed.
  db_set(db.string(), key, Value::integer(4));
  EXPECT_EQ(db_ref(db.string(), key), Value::integer(4));
  fs::remove(db);
  EXPECT_EQ(db_ref(db.string(), key), std::nullopt);
}

}  // namespace

#include "game/world/store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "ecs/alist.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using core::Value;
using game::as_count;
using game::clear_db;
using game::db_ref;
using game::db_set;
using game::db_update;
using game::read_store;
using game::StoreChangeState;
using game::StoreChangeStatus;
using game::StoreEdit;
namespace fs = std::filesystem;

using testing_support::file_text;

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
  EXPECT_EQ(Value::read(file_text(db)), Value::list({}));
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
  EXPECT_EQ(Value::read_all(file_text(db)).size(), 1u);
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

// Counts as the stores may hold them: reals of any size read into the range (never undefined,
// never wrapping to a small or negative count), anything else is no count.
TEST(Store, StoredCountsReadIntoTheRange) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* text;
    std::optional<std::int64_t> count;
  };
  const Case cases[] = {
      {"57", 57},
      {"-3", -3},
      {"9223372036854775807", kMax},
      {"12.9", 12},
      {"-0.5", -1},
      {"1e19", kMax},
      {"9223372036854775808.", kMax},
      {"9223372036854774784.", 9223372036854774784},  // the largest double below 2^63
      {"1e308", kMax},
      {"+inf.0", kMax},
      {"-1e308", kMin},
      {"-inf.0", kMin},
      {"+nan.0", std::nullopt},
      {"\"100\"", std::nullopt},
      {"many", std::nullopt},
      {"(1 2)", std::nullopt},
      {"#t", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(as_count(Value::read(c.text)), c.count);
  }
}

// A file of more data than the one list: the game reads the first; the first write keeps the
// whole file aside and writes the first list changed, so nothing the game does not understand
// is lost and the store holds one datum again.
TEST(Store, AFileOfMoreThanOneDatumIsKeptWholeBeforeTheFirstWrite) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "dbal2";
  const std::string text = "((best . 5)) ((best . 6) (kept . \"x\"))";
  write_text(db, text);
  testing_support::LogCapture log;
  EXPECT_EQ(db_ref(db.string(), Value::symbol("best")), Value(5));
  EXPECT_EQ(db_ref(db.string(), Value::symbol("kept")), std::nullopt);
  EXPECT_EQ(warnings(log), 1) << "said once, not at every read";
  EXPECT_TRUE(log.contains("WARNING", "holds more than one datum"));
  log.clear();
  ASSERT_TRUE(db_set(db.string(), Value::symbol("last"), Value(3)));
  EXPECT_EQ(file_text(dir.path() / "dbal2.corrupt"), text);
  EXPECT_TRUE(log.contains("WARNING", "it was kept as " + (dir.path() / "dbal2.corrupt").string()));
  EXPECT_EQ(warnings(log), 1);
  const auto data = Value::read_all(file_text(db));
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(db_ref(db.string(), Value::symbol("best")), Value(5));
  EXPECT_EQ(db_ref(db.string(), Value::symbol("last")), Value(3));
  // From now on the store is whole: later writes keep nothing more aside.
  log.clear();
  ASSERT_TRUE(db_set(db.string(), Value::symbol("last"), Value(4)));
  EXPECT_EQ(warnings(log), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "dbal2.corrupt-2"));
}

// A folder where the store should be: every read and write of a run -- the game touches its
// stores at every death, sound switch and lore page -- says so in one WARNING line, and the
// folder is left as it was.
TEST(Store, AFolderInPlaceOfAStoreIsNamedOncePerRun) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-lore";
  fs::create_directory(db);
  std::ofstream(db / "inside") << "x";
  testing_support::LogCapture log;
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(db_ref(db.string(), Value::symbol("a")));
    EXPECT_EQ(read_store(db.string()), Value::list({}));
    EXPECT_FALSE(db_set(db.string(), Value::symbol("a"), Value(i)));
    EXPECT_FALSE(clear_db(db.string()));
  }
  EXPECT_EQ(warnings(log), 1);
  EXPECT_TRUE(log.contains("WARNING", db.string() + " reads as empty: it is not a file"));
  EXPECT_TRUE(fs::is_directory(db));
  EXPECT_EQ(file_text(db / "inside"), "x");
  // Once a file stands there again it reads and writes as ever; a later folder is named again.
  fs::remove_all(db);
  EXPECT_TRUE(db_set(db.string(), Value::symbol("a"), Value(1)));
  EXPECT_EQ(db_ref(db.string(), Value::symbol("a")), Value(1));
  fs::remove(db);
  fs::create_directory(db);
  EXPECT_FALSE(db_ref(db.string(), Value::symbol("a")));
  EXPECT_EQ(warnings(log), 2);
}

// A malformed store read again and again (as the lore and tutorial stores are, every turn)
// is named once until it is written.
TEST(Store, ADamagedStoreReadAgainAndAgainIsNamedOnce) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-tutorial";
  write_text(db, "((stage . move:)");
  testing_support::LogCapture log;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(db_ref(db.string(), Value::symbol("stage")));
  EXPECT_EQ(warnings(log), 1);
}

// A change that replaces a value the game cannot read keeps a copy of the file first; when no
// copy can be made (here: the name and every numbered one taken by folders) nothing is written.
TEST(Store, AReplacedUnreadableValueIsKeptInACopy) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "dbal2";
  write_text(db, "((best . +nan.0) (mute-state . muted:))");
  testing_support::LogCapture log;
  const auto set_best = [](int best, const char* why) {
    return [best, why](const Value& alist) {
      return StoreEdit{ecs::alist_set(alist, Value::symbol("best"), Value(best)), why};
    };
  };
  ASSERT_EQ(*db_update(db.string(), set_best(7, "best holds +nan.0, not a number of turns")),
            StoreChangeState::made);
  EXPECT_EQ(file_text(dir.path() / "dbal2.corrupt"), "((best . +nan.0) (mute-state . muted:))");
  EXPECT_TRUE(log.contains("WARNING", "best holds +nan.0, not a number of turns; it was kept as " +
                                          (dir.path() / "dbal2.corrupt").string()));
  EXPECT_EQ(db_ref(db.string(), Value::symbol("best")), Value(7));
  EXPECT_EQ(db_ref(db.string(), Value::symbol("mute-state")), Value::keyword("muted"));

  const std::string before = file_text(db);
  fs::create_directory(dir.path() / "dbal2.corrupt-2");
  for (int n = 3; n < 1000; ++n)
    fs::create_directory(dir.path() / ("dbal2.corrupt-" + std::to_string(n)));
  fs::remove(dir.path() / "dbal2.corrupt");
  fs::create_directory(dir.path() / "dbal2.corrupt");
  log.clear();
  EXPECT_EQ(*db_update(db.string(), set_best(8, "a test")), StoreChangeState::failed);
  EXPECT_EQ(file_text(db), before);
  EXPECT_TRUE(log.contains("WARNING", "no copy of it could be kept, so it was not written"));
}

// A store far larger than any the game writes (100 MB of zeros, as a damaged disk or a careless
// copy leaves it) is not read at all: at the first look it is set aside whole as a copy, with
// one WARNING that quotes none of it, and the store starts empty.  A file of exactly the limit
// is read as usual.
TEST(Store, AStoreLargerThanTheLimitIsSetAsideAtTheFirstLook) {
  for (const char* name : {"dbal2", "db-lore", "db-tutorial"}) {
    SCOPED_TRACE(name);
    testing_support::TempDir dir;
    const fs::path db = dir.path() / name;
    const std::uintmax_t size = std::uintmax_t{100} << 20;
    std::ofstream(db).close();
    fs::resize_file(db, size);  // zeros, and no room taken on the disk
    testing_support::LogCapture log;
    EXPECT_EQ(db_ref(db.string(), Value::symbol("best")), std::nullopt);
    EXPECT_EQ(read_store(db.string()), Value::list({}));
    ASSERT_EQ(warnings(log), 1);
    const std::string& line = log.lines()[0].message;
    EXPECT_EQ(line, "Store " + db.string() + " reads as empty: it is too large (104857600 bytes; " +
                        "a store holds at most 1048576); it was set aside as " + db.string() +
                        ".corrupt");
    EXPECT_FALSE(fs::exists(db));
    EXPECT_EQ(fs::file_size(db.string() + ".corrupt"), size);
    EXPECT_TRUE(db_set(db.string(), Value::symbol("best"), Value(3)));
    EXPECT_EQ(db_ref(db.string(), Value::symbol("best")), Value(3));
    EXPECT_EQ(warnings(log), 1);
  }
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "dbal2";
  const std::string list = "((best 7))";
  write_text(db, list + std::string(ecs::store_size_limit - list.size(), ' '));
  testing_support::LogCapture log;
  EXPECT_EQ(db_ref(db.string(), Value::symbol("best")), Value(7));
  EXPECT_EQ(warnings(log), 0);
  std::ofstream(db, std::ios::app) << ' ';
  EXPECT_EQ(db_ref(db.string(), Value::symbol("best")), std::nullopt);
  EXPECT_TRUE(log.contains("WARNING", "it was set aside as " + db.string() + ".corrupt"));
  EXPECT_EQ(fs::file_size(db.string() + ".corrupt"), ecs::store_size_limit + 1);
}

// Where a large store cannot be set aside (every name for the copy taken), it reads as empty,
// named once however often the game looks, and is never written over.
TEST(Store, ALargeStoreThatCannotBeSetAsideIsNamedOnceAndKept) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-lore";
  std::ofstream(db).close();
  fs::resize_file(db, 2 << 20);
  fs::create_directory(dir.path() / "db-lore.corrupt");
  for (int n = 2; n < 1000; ++n)
    fs::create_directory(dir.path() / ("db-lore.corrupt-" + std::to_string(n)));
  testing_support::LogCapture log;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(db_ref(db.string(), Value::symbol("a")), std::nullopt);
  EXPECT_FALSE(db_set(db.string(), Value::symbol("a"), Value(1)));
  EXPECT_TRUE(log.contains("WARNING", "; it could not be set aside: every name for it is taken"));
  EXPECT_TRUE(log.contains("WARNING", "; it could not be set aside, so it was not written"));
  EXPECT_EQ(warnings(log), 2);
  EXPECT_EQ(fs::file_size(db), std::uintmax_t{2} << 20);
}

// What a damaged store holds reaches the log as a short prefix at most, however long it is.
TEST(Store, LogLinesQuoteAShortPrefixOfWhatAFileHolds) {
  const std::string many(500000, 'x');
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {"a long malformed token", "((best " + many + "|))", "Malformed store file"},
      {"a long text instead of a list", "\"" + many + "\"", "not a list"},
      {"a long entry without a value", "((" + many + "))", "has no value"},
      {"a long token of zeros", "((best " + std::string(500000, '\0') + "|))", "Malformed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const fs::path db = dir.path() / "dbal2";
    write_text(db, c.text);
    testing_support::LogCapture log;
    EXPECT_FALSE(db_ref(db.string(), Value::symbol("best")).has_value());
    ASSERT_EQ(warnings(log), 1);
    EXPECT_TRUE(log.contains("WARNING", c.why)) << log.lines()[0].message.substr(0, 300);
    EXPECT_LT(log.lines()[0].message.size(), 2 * db.string().size() + 300);
    EXPECT_EQ(log.lines()[0].message.find('\0'), std::string::npos);
  }
}

// A store kept elsewhere through a symbolic link stays there: every write goes through the
// link, and the copy of a damaged one lies beside the file the link leads to.
TEST(Store, AStoreThatIsASymbolicLinkIsWrittenThroughIt) {
  testing_support::TempDir dir;
  const fs::path game = dir.path() / "game", elsewhere = dir.path() / "elsewhere";
  fs::create_directories(game);
  fs::create_directories(elsewhere);
  write_text(elsewhere / "scores", "((best . 500) (mute-state . muted:))");
  fs::create_symlink("../elsewhere/scores", game / "dbal2");
  const std::string db = (game / "dbal2").string();
  EXPECT_EQ(db_ref(db, Value::symbol("best")), Value(500));
  ASSERT_TRUE(db_set(db, Value::symbol("best"), Value(601)));
  EXPECT_TRUE(fs::is_symlink(game / "dbal2"));
  EXPECT_EQ(db_ref((elsewhere / "scores").string(), Value::symbol("best")), Value(601));
  EXPECT_EQ(db_ref(db, Value::symbol("mute-state")), Value::keyword("muted"));
  write_text(elsewhere / "scores", "((best 3) (last");
  testing_support::LogCapture log;
  ASSERT_TRUE(db_set(db, Value::symbol("last"), Value(4)));
  EXPECT_TRUE(fs::is_symlink(game / "dbal2"));
  EXPECT_EQ(file_text(elsewhere / "scores.corrupt"), "((best 3) (last");
  EXPECT_TRUE(log.contains("WARNING", "it was kept as ")) << "beside the file the link leads to";
  EXPECT_TRUE(log.contains("WARNING", "elsewhere/scores.corrupt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(game), fs::directory_iterator()), 1);
}

// A change that cannot have the lock of the store's folder (another writer holds it) waits in
// memory, in order behind those that wait already, without waiting long: reads see it, the next
// try without the other writer makes every one of them on the file as it is then, and one that
// later fails for good says so.
TEST(Store, AChangeThatCannotHaveTheLockWaitsInMemory) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "dbal2";
  write_text(db, "((best 500))");
  testing_support::LogCapture log;
  auto other = std::make_unique<ecs::StoreLock>(ecs::store_file((dir.path() / "db-lore").string()));
  bool failed = false;
  const StoreChangeStatus first = db_update(
      db.string(),
      [](const Value& alist) {
        const std::optional<Value> best = game::stored_value(alist, Value::symbol("best"));
        return StoreEdit{
            ecs::alist_set(alist, Value::symbol("best"), Value(best ? best->as_integer() + 1 : 1)),
            {}};
      },
      [&failed] { failed = true; });
  EXPECT_EQ(*first, StoreChangeState::waiting);
  EXPECT_TRUE(db_set(db.string(), Value::symbol("last"), Value(601))) << "waiting is no failure";
  EXPECT_EQ(file_text(db), "((best 500))");
  EXPECT_EQ(db_ref(db.string(), Value::symbol("best")), Value(501)) << "reads see what waits";
  EXPECT_EQ(db_ref(db.string(), Value::symbol("last")), Value(601));
  game::retry_waiting_store_changes();
  EXPECT_EQ(*first, StoreChangeState::waiting);
  EXPECT_TRUE(log.contains(
      "SYSTEM", "Store " + db.string() + ": another writer holds the lock on its folder"));
  // The other writer stores a best of its own before it lets go: the change is worked out anew.
  ecs::write_store_file(ecs::store_file(db.string()), Value::read("((best 900))"));
  other.reset();
  game::retry_waiting_store_changes();
  EXPECT_EQ(*first, StoreChangeState::made);
  EXPECT_EQ(db_ref(db.string(), Value::symbol("best")), Value(901));
  EXPECT_EQ(db_ref(db.string(), Value::symbol("last")), Value(601));
  EXPECT_FALSE(failed);
  EXPECT_EQ(warnings(log), 0);
  // One that fails once the lock is free: a folder stood in the store's place meanwhile.
  other = std::make_unique<ecs::StoreLock>(ecs::store_file(db.string()));
  const StoreChangeStatus last = db_update(
      db.string(),
      [](const Value& alist) {
        return StoreEdit{ecs::alist_set(alist, Value::symbol("last"), Value(3)), {}};
      },
      [&failed] { failed = true; });
  EXPECT_EQ(*last, StoreChangeState::waiting);
  fs::remove(db);
  fs::create_directory(db);
  other.reset();
  game::retry_waiting_store_changes();
  EXPECT_EQ(*last, StoreChangeState::failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(log.contains("WARNING", "it is not a file but a folder, so it is never written"));
}

}  // namespace

#include "game/world/store.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "ecs/alist.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using core::Value;
using game::as_count;
using game::StoreChange;
using game::StoreChangeState;
using game::Stores;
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
  Stores stores;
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
    ASSERT_TRUE(stores.db_set(db, c.key, c.value).made());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = stores.db_ref(db, c.key);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, c.value);
  }
  // (fragment-index: 2) and fragment-index: are different keys.
  EXPECT_EQ(*stores.db_ref(db, Value::keyword("fragment-index")), Value(3));
  EXPECT_FALSE(stores.db_ref(db, Value::list({Value::keyword("fragment-index"), Value(3)})));
  // Every write renews the timestamp entry.
  EXPECT_TRUE(stores.db_ref(db, Value::symbol("timestamp")));
}

TEST(Store, SettingOneKeyKeepsTheOthers) {
  Stores stores;
  testing_support::TempDir dir;
  const std::string db = (dir.path() / "dbal2").string();
  EXPECT_FALSE(stores.db_ref(db, Value::symbol("best"))) << "first run: no store yet";
  stores.db_set(db, Value::symbol("last"), Value(5));
  stores.db_set(db, Value::symbol("best"), Value(9));
  stores.db_set(db, Value::symbol("last"), Value(6));
  EXPECT_EQ(*stores.db_ref(db, Value::symbol("last")), Value(6));
  EXPECT_EQ(*stores.db_ref(db, Value::symbol("best")), Value(9));
}

TEST(Store, ClearingAMissingStoreCreatesAnEmptyOne) {
  Stores stores;
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-lore";
  EXPECT_TRUE(stores.clear_db(db.string()).made());
  EXPECT_TRUE(fs::exists(db));
  EXPECT_EQ(Value::read(file_text(db)), Value::list({}));
}

TEST(Store, AMalformedOrUnreadableStoreReadsAsEmptyWithOneLogLine) {
  Stores stores;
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
    EXPECT_FALSE(stores.db_ref(db.string(), Value::symbol("best")));
    ASSERT_EQ(warnings(log), 1);
    EXPECT_TRUE(log.contains("WARNING", db.string())) << "the line names the file";
    EXPECT_TRUE(log.contains("WARNING", c.why)) << log.lines()[0].message;
  }
}

TEST(Store, AWriteOverACorruptStoreStartsFromEmpty) {
  Stores stores;
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "dbal2";
  write_text(db, "((best 3) (last");
  testing_support::LogCapture log;
  EXPECT_TRUE(stores.db_set(db.string(), Value::symbol("last"), Value(4)).made());
  EXPECT_EQ(*stores.db_ref(db.string(), Value::symbol("last")), Value(4));
  EXPECT_EQ(warnings(log), 1);
}

TEST(Store, AFailedWriteIsLoggedAndLeavesTheStoreAsItWas) {
  Stores stores;
  // A missing folder (a read-only one would not stop root).
  testing_support::TempDir dir;
  const std::string db = (dir.path() / "no-such-folder" / "dbal2").string();
  testing_support::LogCapture log;
  EXPECT_TRUE(stores.db_set(db, Value::symbol("best"), Value(1)).failed());
  EXPECT_TRUE(stores.clear_db(db).failed());
  EXPECT_EQ(warnings(log), 2);
  EXPECT_TRUE(log.contains("WARNING", "was not written"));
  EXPECT_FALSE(fs::exists(db));
}

TEST(Store, WritesReplaceTheFileWhole) {
  Stores stores;
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-tutorial";
  stores.db_set(db.string(), Value::symbol("stage"), Value::keyword("begin"));
  stores.db_set(db.string(), Value::symbol("stage"), Value::keyword("done"));
  // No temporary files stay behind, and the file holds exactly one datum.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  EXPECT_EQ(Value::read_all(file_text(db)).size(), 1u);
}

// Reads are served from memory while the file stays as it was; any change to it is seen.
TEST(Store, AStoreChangedBehindTheGamesBackIsReadAnew) {
  Stores stores;
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-lore";
  const Value key = Value::symbol("a");
  write_text(db, "((a 1))");
  EXPECT_EQ(stores.db_ref(db.string(), key), Value::integer(1));
  // Rewritten in place at once: same file, same size, maybe the same modification time.
  write_text(db, "((a 2))");
  EXPECT_EQ(stores.db_ref(db.string(), key), Value::integer(2));
  // An old file, read twice, then changed in place with another modification time.
  const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(30);
  fs::last_write_time(db, old);
  EXPECT_EQ(stores.db_ref(db.string(), key), Value::integer(2));
  EXPECT_EQ(stores.db_ref(db.string(), key), Value::integer(2));
  write_text(db, "((a 3))");
  fs::last_write_time(db, old + std::chrono::seconds(1));
  EXPECT_EQ(stores.db_ref(db.string(), key), Value::integer(3));
  // Replaced by the game's own write, and removed.
  stores.db_set(db.string(), key, Value::integer(4));
  EXPECT_EQ(stores.db_ref(db.string(), key), Value::integer(4));
  fs::remove(db);
  EXPECT_EQ(stores.db_ref(db.string(), key), std::nullopt);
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
  Stores stores;
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "dbal2";
  const std::string text = "((best . 5)) ((best . 6) (kept . \"x\"))";
  write_text(db, text);
  testing_support::LogCapture log;
  EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("best")), Value(5));
  EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("kept")), std::nullopt);
  EXPECT_EQ(warnings(log), 1) << "said once, not at every read";
  EXPECT_TRUE(log.contains("WARNING", "holds more than one datum"));
  log.clear();
  ASSERT_TRUE(stores.db_set(db.string(), Value::symbol("last"), Value(3)).made());
  EXPECT_EQ(file_text(dir.path() / "dbal2.corrupt"), text);
  EXPECT_TRUE(log.contains("WARNING", "it was kept as " + (dir.path() / "dbal2.corrupt").string()));
  EXPECT_EQ(warnings(log), 1);
  const auto data = Value::read_all(file_text(db));
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("best")), Value(5));
  EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("last")), Value(3));
  // From now on the store is whole: later writes keep nothing more aside.
  log.clear();
  ASSERT_TRUE(stores.db_set(db.string(), Value::symbol("last"), Value(4)).made());
  EXPECT_EQ(warnings(log), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "dbal2.corrupt-2"));
}

// A folder where the store should be: every read and write of a run -- the game touches its
// stores at every death, sound switch and lore page -- says so in one WARNING line, and the
// folder is left as it was.
TEST(Store, AFolderInPlaceOfAStoreIsNamedOncePerRun) {
  Stores stores;
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-lore";
  fs::create_directory(db);
  std::ofstream(db / "inside") << "x";
  testing_support::LogCapture log;
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(stores.db_ref(db.string(), Value::symbol("a")));
    EXPECT_EQ(stores.read_store(db.string()), Value::list({}));
    EXPECT_TRUE(stores.db_set(db.string(), Value::symbol("a"), Value(i)).failed());
    EXPECT_TRUE(stores.clear_db(db.string()).failed());
  }
  EXPECT_EQ(warnings(log), 1);
  EXPECT_TRUE(log.contains("WARNING", db.string() + " reads as empty: it is not a file"));
  EXPECT_TRUE(fs::is_directory(db));
  EXPECT_EQ(file_text(db / "inside"), "x");
  // Once a file stands there again it reads and writes as ever; a later folder is named again.
  fs::remove_all(db);
  EXPECT_TRUE(stores.db_set(db.string(), Value::symbol("a"), Value(1)).made());
  EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("a")), Value(1));
  fs::remove(db);
  fs::create_directory(db);
  EXPECT_FALSE(stores.db_ref(db.string(), Value::symbol("a")));
  EXPECT_EQ(warnings(log), 2);
}

// A malformed store read again and again (as the lore and tutorial stores are, every turn)
// is named once until it is written.
TEST(Store, ADamagedStoreReadAgainAndAgainIsNamedOnce) {
  Stores stores;
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-tutorial";
  write_text(db, "((stage . move:)");
  testing_support::LogCapture log;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(stores.db_ref(db.string(), Value::symbol("stage")));
  EXPECT_EQ(warnings(log), 1);
}

// A score that replaces a best the game cannot read keeps a copy of the file first; when no
// copy can be made (here: the name and every numbered one taken by folders) nothing is written,
// and the score is named as not kept.
TEST(Store, AReplacedUnreadableValueIsKeptInACopy) {
  Stores stores;
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "dbal2";
  write_text(db, "((best . +nan.0) (mute-state . muted:))");
  testing_support::LogCapture log;
  ASSERT_TRUE(stores.keep_score(db.string(), 7).made());
  EXPECT_EQ(file_text(dir.path() / "dbal2.corrupt"), "((best . +nan.0) (mute-state . muted:))");
  EXPECT_TRUE(log.contains("WARNING", "best holds +nan.0, not a number of turns; it was kept as " +
                                          (dir.path() / "dbal2.corrupt").string()));
  EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("best")), Value(7));
  EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("last")), Value(7));
  EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("mute-state")), Value::keyword("muted"));

  write_text(db, "((best . \"100\"))");
  fs::create_directory(dir.path() / "dbal2.corrupt-2");
  for (int n = 3; n < 1000; ++n)
    fs::create_directory(dir.path() / ("dbal2.corrupt-" + std::to_string(n)));
  fs::remove(dir.path() / "dbal2.corrupt");
  fs::create_directory(dir.path() / "dbal2.corrupt");
  log.clear();
  EXPECT_TRUE(stores.keep_score(db.string(), 8).failed());
  EXPECT_EQ(file_text(db), "((best . \"100\"))");
  EXPECT_TRUE(log.contains("WARNING", "no copy of it could be kept, so it was not written"));
  EXPECT_TRUE(
      log.contains("WARNING", "The score of the game that ended (8 turns) could not be kept"));
}

// A store far larger than any the game writes (100 MB of zeros, as a damaged disk or a careless
// copy leaves it) is not read at all: at the first look it is set aside whole as a copy, with
// one WARNING that quotes none of it, and the store starts empty.  A file of exactly the limit
// is read as usual.
TEST(Store, AStoreLargerThanTheLimitIsSetAsideAtTheFirstLook) {
  Stores stores;
  for (const char* name : {"dbal2", "db-lore", "db-tutorial"}) {
    SCOPED_TRACE(name);
    testing_support::TempDir dir;
    const fs::path db = dir.path() / name;
    const std::uintmax_t size = std::uintmax_t{100} << 20;
    std::ofstream(db).close();
    fs::resize_file(db, size);  // zeros, and no room taken on the disk
    testing_support::LogCapture log;
    EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("best")), std::nullopt);
    EXPECT_EQ(stores.read_store(db.string()), Value::list({}));
    ASSERT_EQ(warnings(log), 1);
    const std::string& line = log.lines()[0].message;
    EXPECT_EQ(line, "Store " + db.string() + " reads as empty: it is too large (104857600 bytes; " +
                        "a store holds at most 1048576); it was set aside as " + db.string() +
                        ".corrupt");
    EXPECT_FALSE(fs::exists(db));
    EXPECT_EQ(fs::file_size(db.string() + ".corrupt"), size);
    EXPECT_TRUE(stores.db_set(db.string(), Value::symbol("best"), Value(3)).made());
    EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("best")), Value(3));
    EXPECT_EQ(warnings(log), 1);
  }
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "dbal2";
  const std::string list = "((best 7))";
  write_text(db, list + std::string(ecs::store_size_limit - list.size(), ' '));
  testing_support::LogCapture log;
  EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("best")), Value(7));
  EXPECT_EQ(warnings(log), 0);
  std::ofstream(db, std::ios::app) << ' ';
  EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("best")), std::nullopt);
  EXPECT_TRUE(log.contains("WARNING", "it was set aside as " + db.string() + ".corrupt"));
  EXPECT_EQ(fs::file_size(db.string() + ".corrupt"), ecs::store_size_limit + 1);
}

// Where a large store cannot be set aside (every name for the copy taken), it reads as empty,
// named once however often the game looks, and is never written over.
TEST(Store, ALargeStoreThatCannotBeSetAsideIsNamedOnceAndKept) {
  Stores stores;
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "db-lore";
  std::ofstream(db).close();
  fs::resize_file(db, 2 << 20);
  fs::create_directory(dir.path() / "db-lore.corrupt");
  for (int n = 2; n < 1000; ++n)
    fs::create_directory(dir.path() / ("db-lore.corrupt-" + std::to_string(n)));
  testing_support::LogCapture log;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(stores.db_ref(db.string(), Value::symbol("a")), std::nullopt);
  EXPECT_TRUE(stores.db_set(db.string(), Value::symbol("a"), Value(1)).failed());
  EXPECT_TRUE(log.contains("WARNING", "; it could not be set aside: every name for it is taken"));
  EXPECT_TRUE(log.contains("WARNING", "; it could not be set aside, so it was not written"));
  EXPECT_EQ(warnings(log), 2);
  EXPECT_EQ(fs::file_size(db), std::uintmax_t{2} << 20);
}

// What a damaged store holds reaches the log as a short prefix at most, however long it is.
TEST(Store, LogLinesQuoteAShortPrefixOfWhatAFileHolds) {
  Stores stores;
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
    EXPECT_FALSE(stores.db_ref(db.string(), Value::symbol("best")).has_value());
    ASSERT_EQ(warnings(log), 1);
    EXPECT_TRUE(log.contains("WARNING", c.why)) << log.lines()[0].message.substr(0, 300);
    EXPECT_LT(log.lines()[0].message.size(), 2 * db.string().size() + 300);
    EXPECT_EQ(log.lines()[0].message.find('\0'), std::string::npos);
  }
}

// A store kept elsewhere through a symbolic link stays there: every write goes through the
// link, and the copy of a damaged one lies beside the file the link leads to.
TEST(Store, AStoreThatIsASymbolicLinkIsWrittenThroughIt) {
  Stores stores;
  testing_support::TempDir dir;
  const fs::path game = dir.path() / "game", elsewhere = dir.path() / "elsewhere";
  fs::create_directories(game);
  fs::create_directories(elsewhere);
  write_text(elsewhere / "scores", "((best . 500) (mute-state . muted:))");
  fs::create_symlink("../elsewhere/scores", game / "dbal2");
  const std::string db = (game / "dbal2").string();
  EXPECT_EQ(stores.db_ref(db, Value::symbol("best")), Value(500));
  ASSERT_TRUE(stores.db_set(db, Value::symbol("best"), Value(601)).made());
  EXPECT_TRUE(fs::is_symlink(game / "dbal2"));
  EXPECT_EQ(stores.db_ref((elsewhere / "scores").string(), Value::symbol("best")), Value(601));
  EXPECT_EQ(stores.db_ref(db, Value::symbol("mute-state")), Value::keyword("muted"));
  write_text(elsewhere / "scores", "((best 3) (last");
  testing_support::LogCapture log;
  ASSERT_TRUE(stores.db_set(db, Value::symbol("last"), Value(4)).made());
  EXPECT_TRUE(fs::is_symlink(game / "dbal2"));
  EXPECT_EQ(file_text(elsewhere / "scores.corrupt"), "((best 3) (last");
  EXPECT_TRUE(log.contains("WARNING", "it was kept as ")) << "beside the file the link leads to";
  EXPECT_TRUE(log.contains("WARNING", "elsewhere/scores.corrupt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(game), fs::directory_iterator()), 1);
}

// ---- changes that wait for the lock ------------------------------------------------------------

// Another writer holding the lock of a folder, as another copy of the game holds it while it
// writes (or stopped in the middle): an open descriptor of the folder with flock on it.
std::unique_ptr<ecs::StoreLock> hold_the_lock(const fs::path& folder) {
  auto lock = std::make_unique<ecs::StoreLock>(ecs::store_file((folder / "any").string()));
  EXPECT_TRUE(lock->locked());
  return lock;
}

// How many times each file was replaced (a store's write renames its new text over it) since
// the last call.
std::map<std::string, int> replaced(testing_support::FolderWatch& watch) {
  std::map<std::string, int> n;
  for (const std::string& name : watch.names()) ++n[name];
  return n;
}

// Thousands of changes asked while another writer holds the lock: what waits is one state for
// the store, merged as the changes come (a key set again waits once, a score keeps the highest
// best and the latest last, a clear replaces what waited), never larger than a store may be
// whatever is asked; reads see it; and once the lock is free one write makes all of it.
TEST(StoresWaiting, ThousandsOfChangesWaitAsOneBoundedStateAndOneWrite) {
  constexpr int n = 20000;
  const Value stage = Value::symbol("stage");
  const std::string kilobyte(1000, 'k');
  const auto note = [](int i) { return Value::list({Value::symbol("note"), Value(i)}); };
  struct Row {
    const char* name;
    std::function<StoreChange(Stores&, const std::string&, int)> ask;
    std::size_t most_bytes;  // what waits holds at most, after any number of changes
    bool refuses;            // some changes are refused for want of room
    std::function<void(const Value&)> check;  // the list read while waiting (and stored after)
  };
  const Row rows[] = {
      {"one key set again and again",
       [&stage](Stores& s, const std::string& db, int i) {
         return s.db_set(db, stage, Value::keyword(i % 2 ? "done" : "move"));
       },
       64, false,
       [&stage](const Value& list) {
         EXPECT_EQ(game::stored_value(list, stage), Value::keyword("done"));
         EXPECT_EQ(game::stored_value(list, Value::symbol("kept")), Value(1));
       }},
      {"a score at every turn",
       [](Stores& s, const std::string& db, int i) {
         return s.keep_score(db, i == n / 2 ? 30000 : i, 1e9 + i);
       },
       64, false,
       [](const Value& list) {
         EXPECT_EQ(game::stored_value(list, Value::symbol("best")), Value(30000));
         EXPECT_EQ(game::stored_value(list, Value::symbol("last")), Value(n - 1));
       }},
      {"a lore page each",
       [](Stores& s, const std::string& db, int i) {
         return s.db_set(db, Value::cons(Value(0), Value(i)), Value::list({true, false}));
       },
       ecs::store_size_limit, false,
       [](const Value& list) {
         for (const int p : {0, n / 2, n - 1})
           EXPECT_EQ(game::stored_value(list, Value::cons(Value(0), Value(p))),
                     Value::list({true, false}));
         EXPECT_EQ(list.items().size(), static_cast<std::size_t>(n) + 3);  // kept, best, time
       }},
      {"texts of a kilobyte, more than a store may hold",
       [&kilobyte, &note](Stores& s, const std::string& db, int i) {
         return s.db_set(db, note(i), Value(kilobyte));
       },
       ecs::store_size_limit, true,
       [&note](const Value& list) {
         EXPECT_TRUE(game::stored_value(list, note(0)));
         EXPECT_FALSE(game::stored_value(list, note(n - 1)));
       }},
      {"a clear after them",
       [&stage](Stores& s, const std::string& db, int i) {
         if (i == n - 2) return s.clear_db(db);
         if (i == n - 1) return s.db_set(db, Value::symbol("after"), Value(1));
         return s.db_set(db, stage, Value(i));
       },
       64, false,
       [](const Value& list) {
         ASSERT_EQ(list.items().size(), 2u);
         EXPECT_EQ(game::stored_value(list, Value::symbol("after")), Value(1));
         EXPECT_TRUE(game::stored_value(list, Value::symbol("timestamp")));
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    testing_support::TempDir dir;
    const std::string db = (dir.path() / "dbal2").string();
    write_text(db, "((best . 500) (kept . 1))");
    testing_support::FolderWatch watch(dir.path(), IN_MOVED_TO);
    ASSERT_TRUE(watch.ok());
    testing_support::LogCapture log;
    Stores stores;
    auto other = hold_the_lock(dir.path());
    std::vector<StoreChange> asked;
    std::size_t most_bytes = 0;
    int refused = 0;
    for (int i = 0; i < n; ++i) {
      asked.push_back(r.ask(stores, db, i));
      refused += asked.back().failed();
      most_bytes = std::max(most_bytes, stores.waiting_bytes(db));
      if (i % 5000 == 4999) stores.retry_waiting_changes();  // a frame
    }
    EXPECT_LE(most_bytes, r.most_bytes) << "bytes wait";
    if (r.refuses) {
      EXPECT_GT(refused, n / 2);
      EXPECT_EQ(warnings(log), 1) << "a refusal is named once";
    } else {
      EXPECT_EQ(refused, 0);
      EXPECT_EQ(warnings(log), 0);
    }
    EXPECT_EQ(file_text(db), "((best . 500) (kept . 1))") << "nothing is written meanwhile";
    r.check(stores.read_store(db));

    other.reset();
    stores.retry_waiting_changes();
    EXPECT_LE(replaced(watch)["dbal2"], 1) << "one write for all of them";
    EXPECT_FALSE(stores.waiting(db));
    for (const StoreChange& c : asked) EXPECT_NE(c.state(), StoreChangeState::waiting);
    EXPECT_LE(fs::file_size(db), ecs::store_size_limit);
    EXPECT_TRUE(log.contains("SYSTEM", "Store " + db + ": changes no longer wait for a lock"));
    if (r.refuses) continue;  // what a store cannot hold beside the rest may be refused whole
    EXPECT_TRUE(asked.back().made());
    r.check(Value::read(file_text(db)));
    EXPECT_EQ(warnings(log), 0);
  }
}

// Stores in two folders (dbal2 a link into a folder whose lock another writer holds): the store
// of the free folder is written at once, whatever waits in the other; only the store whose lock
// was held is said to wait, and at the end only it is named, with the score it held back.
TEST(StoresWaiting, AStoreInAFreeFolderIsWrittenAtOnceWhateverWaitsElsewhere) {
  testing_support::TempDir dir;
  const fs::path game = dir.path() / "game", elsewhere = dir.path() / "elsewhere";
  fs::create_directories(game);
  fs::create_directories(elsewhere);
  write_text(elsewhere / "scores", "((best . 500) (last . 3))");
  fs::create_symlink(elsewhere / "scores", game / "dbal2");
  const std::string dbal2 = (game / "dbal2").string(), lore = (game / "db-lore").string();
  testing_support::LogCapture log;
  Stores stores;
  auto other = hold_the_lock(elsewhere);
  const StoreChange score = stores.keep_score(dbal2, 601);
  EXPECT_TRUE(score.waiting());
  for (int p = 0; p < 3; ++p) {
    const StoreChange page = stores.db_set(lore, Value::cons(Value(0), Value(p)), Value(true));
    EXPECT_TRUE(page.made());
    EXPECT_EQ(game::db_ref(lore, Value::cons(Value(0), Value(p))), Value(true)) << "in the file";
    stores.retry_waiting_changes();
  }
  EXPECT_TRUE(log.contains("SYSTEM", "Store " + dbal2 + ": another writer holds the lock"));
  EXPECT_FALSE(log.contains("SYSTEM", "Store " + lore + ":"));
  EXPECT_FALSE(stores.last_try(std::chrono::milliseconds(30)));
  EXPECT_TRUE(score.failed());
  EXPECT_EQ(warnings(log), 1);
  EXPECT_TRUE(log.contains("WARNING",
                           "Store " + dbal2 +
                               " was not written: another writer still held the lock on its folder "
                               "when the program ended. The score of the game that ended (601 "
                               "turns) could not be kept in " +
                               dbal2));
  EXPECT_EQ(file_text(elsewhere / "scores"), "((best . 500) (last . 3))");
}

// Once the lock is let go, each frame writes each store that waits at most once, and none while a
// shutdown is asked for -- asked before each write, so one asked between two writes stops the
// second -- leaving them to the last try, which the request does not stop.  Counted in writes a
// frame, whatever the machine's speed.
TEST(StoresWaiting, TheDrainWritesEachStoreAtMostOnceAFrameAndStopsForAShutdown) {
  struct Row {
    const char* name;
    int stop_after_writes;  // the request answers true from then on; -1: never
  };
  const Row rows[] = {{"no shutdown", -1},
                      {"a shutdown before the first write", 0},
                      {"a shutdown between two writes", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    testing_support::TempDir dir;
    const char* names[] = {"dbal2", "db-lore", "db-tutorial"};
    testing_support::FolderWatch watch(dir.path(), IN_MOVED_TO), seen(dir.path(), IN_MOVED_TO);
    ASSERT_TRUE(watch.ok() && seen.ok());
    Stores stores;
    int seen_writes = 0;  // as the shutdown request sees them
    stores.set_stop_request([&] {
      seen_writes += static_cast<int>(seen.names().size());
      return r.stop_after_writes >= 0 && seen_writes >= r.stop_after_writes;
    });
    int writes = 0;
    auto other = hold_the_lock(dir.path());
    for (int i = 0; i < 1000; ++i)
      for (const char* name : names)
        stores.db_set((dir.path() / name).string(), Value::symbol("n"), Value(i));
    other.reset();
    int frames = 0;
    for (; frames < 10; ++frames) {
      bool waiting = false;
      for (const char* name : names)
        waiting = stores.waiting((dir.path() / name).string()) || waiting;
      if (!waiting) break;
      stores.retry_waiting_changes();
      const std::vector<std::string> now = watch.names();
      writes += static_cast<int>(now.size());
      for (const char* name : names)
        EXPECT_LE(std::count(now.begin(), now.end(), name), 1)
            << "writes of " << name << " in a frame";
      if (r.stop_after_writes >= 0) break;
    }
    if (r.stop_after_writes < 0) {
      EXPECT_EQ(writes, 3);
      EXPECT_LE(frames, 3);
      continue;
    }
    EXPECT_EQ(writes, r.stop_after_writes) << "no write once the shutdown is asked for";
    EXPECT_TRUE(stores.last_try());
    for (const char* name : names)
      EXPECT_EQ(game::db_ref((dir.path() / name).string(), Value::symbol("n")), Value(999));
  }
}

// A store that frames drive is written at most once a frame, whatever is asked: a script's
// thousands of changes in one frame, in a free folder or once another writer has let the lock
// go, are one write, then another with what was asked after it, the last value stored.  Counted
// in writes a frame, whatever the disk's speed.  A free folder says nothing of a lock.
TEST(StoresWaiting, AStoreIsWrittenAtMostOnceAFrameWhateverIsAsked) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "the lock let go" : "a free folder");
    testing_support::TempDir dir;
    const std::string db = (dir.path() / "db-tutorial").string();
    testing_support::FolderWatch watch(dir.path(), IN_MOVED_TO);
    ASSERT_TRUE(watch.ok());
    testing_support::LogCapture log;
    Stores stores;
    stores.begin_frame();
    auto other = held ? hold_the_lock(dir.path()) : nullptr;
    int asked = 0;
    const auto ask_many = [&] {
      for (int i = 0; i < 5000; ++i)
        stores.db_set(db, Value::symbol("stage"), Value::integer(asked++));
    };
    ask_many();
    other.reset();
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      EXPECT_LE(watch.names().size(), 1u) << "writes in the frame";
      stores.retry_waiting_changes();
      ask_many();
    }
    EXPECT_LE(watch.names().size(), 1u) << "writes in the frame";
    EXPECT_TRUE(stores.waiting(db)) << "what was asked after the frame's write waits";
    EXPECT_EQ(stores.db_ref(db, Value::symbol("stage")), Value::integer(asked - 1));
    EXPECT_TRUE(stores.last_try());
    EXPECT_EQ(game::db_ref(db, Value::symbol("stage")), Value::integer(asked - 1));
    EXPECT_EQ(log.contains("SYSTEM", "another writer holds the lock"), held);
    EXPECT_EQ(warnings(log), 0);
  }
}

// When time runs short the score goes first: a frame whose shutdown request comes after one
// write has written the settings store, whose name sorts last; and a last try whose time is
// spent before a write names the store that waited for no lock as kept out by the time.
TEST(StoresWaiting, TheScoreIsWrittenFirstAndALastTryOutOfTimeSaysSo) {
  testing_support::TempDir dir;
  const std::string dbal2 = (dir.path() / "dbal2").string(),
                    lore = (dir.path() / "db-lore").string();
  testing_support::FolderWatch watch(dir.path(), IN_MOVED_TO);
  ASSERT_TRUE(watch.ok());
  testing_support::LogCapture log;
  Stores stores;
  stores.begin_frame();
  auto other = hold_the_lock(dir.path());
  stores.db_set(lore, Value::keyword("fragment-index"), Value(1));
  stores.keep_score(dbal2, 601);
  other.reset();
  std::vector<std::string> written;
  stores.set_stop_request([&] {
    for (std::string& name : watch.names()) written.push_back(std::move(name));
    return !written.empty();
  });
  stores.retry_waiting_changes();
  for (std::string& name : watch.names()) written.push_back(std::move(name));
  EXPECT_EQ(written, std::vector<std::string>{"dbal2"});
  EXPECT_TRUE(stores.waiting(lore));

  EXPECT_FALSE(stores.last_try(std::chrono::milliseconds(0)));
  EXPECT_EQ(warnings(log), 1);
  EXPECT_TRUE(log.contains("WARNING", "Store " + lore +
                                          " was not written: the program ended before it could "
                                          "be written"));
  EXPECT_FALSE(log.contains("WARNING", "held the lock"));
}

// A shutdown asked while a store's try is under way (here its wait for a held lock, 20 ms): that
// try's time counts against the last try's, so a last try of less time starts nothing more and
// says the time, not the lock, kept the store out.  Stores that wait for no lock may be slow to
// write on a slow disk; the end waits for the one under way, never for another.
TEST(StoresWaiting, ATryUnderWayWhenTheShutdownIsAskedUsesTheLastTrysTime) {
  testing_support::TempDir dir;
  const std::string tutorial = (dir.path() / "db-tutorial").string();
  testing_support::LogCapture log;
  Stores stores;
  stores.begin_frame();
  auto other = hold_the_lock(dir.path());
  // The shutdown comes once the try's wait (the frame's 20 ms) is over.
  const std::chrono::nanoseconds asked = ecs::store_clock();
  stores.set_stop_request([&] { return ecs::store_clock() - asked >= game::store_frame_wait; });
  stores.db_set(tutorial, Value::symbol("stage"), Value::keyword("move"));
  ASSERT_TRUE(stores.waiting(tutorial));
  EXPECT_FALSE(stores.last_try(std::chrono::milliseconds(10)));
  EXPECT_TRUE(log.contains("WARNING", "Store " + tutorial +
                                          " was not written: the program ended before it could "
                                          "be written"));
  EXPECT_FALSE(log.contains("WARNING", "held the lock"));
}

// A store whose place holds no file (a FIFO, a folder) fails at once, for that reason, whoever
// holds the lock: it neither waits for a lock that would change nothing nor is blamed on one.
TEST(StoresWaiting, AStoreThatIsNoFileFailsAtOnceWhoeverHoldsTheLock) {
  testing_support::TempDir dir;
  const std::string dbal2 = (dir.path() / "dbal2").string();
  ASSERT_EQ(mkfifo(dbal2.c_str(), 0600), 0);
  testing_support::LogCapture log;
  Stores stores;
  stores.begin_frame();
  auto other = hold_the_lock(dir.path());
  EXPECT_TRUE(stores.keep_score(dbal2, 601).failed());
  EXPECT_FALSE(stores.waiting(dbal2));
  EXPECT_TRUE(stores.last_try(std::chrono::milliseconds(0)));
  EXPECT_TRUE(log.contains("WARNING", "it is not a file but a FIFO"));
  EXPECT_TRUE(log.contains("WARNING",
                           "The score of the game that ended (601 turns) could not be "
                           "kept in " +
                               dbal2));
  EXPECT_FALSE(log.contains("WARNING", "held the lock"));
  EXPECT_FALSE(log.contains("SYSTEM", "another writer holds the lock"));
}

// Every way out makes the same last try -- the program's end, a halt on another thread (the
// main thread stuck elsewhere), the stores going with their game -- writing what waits when the
// lock is free at that moment, and naming each store still kept out in one WARNING, the score's
// numbers in it.
TEST(StoresWaiting, EveryWayOutMakesOneLastTry) {
  enum class Way { end, halt, gone };
  struct Row {
    const char* name;
    Way way;
    bool held;
  };
  const Row rows[] = {
      {"the end, the lock free", Way::end, false},
      {"the end, the lock held", Way::end, true},
      {"a halt, the lock free", Way::halt, false},
      {"a halt, the lock held", Way::halt, true},
      {"the stores gone, the lock free", Way::gone, false},
      {"the stores gone, the lock held", Way::gone, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    testing_support::TempDir dir;
    const std::string db = (dir.path() / "dbal2").string(),
                      tutorial = (dir.path() / "db-tutorial").string();
    write_text(db, "((best . 500) (last . 3))");
    testing_support::LogCapture log;
    auto stores = std::make_unique<Stores>();
    auto other = hold_the_lock(dir.path());
    stores->keep_score(db, 601);
    stores->keep_score(db, 40);
    const StoreChange stage =
        stores->db_set(tutorial, Value::symbol("stage"), Value::keyword("move"));
    stores->retry_waiting_changes();
    EXPECT_TRUE(stage.waiting());
    if (!r.held) other.reset();
    switch (r.way) {
      case Way::end:
        EXPECT_EQ(stores->last_try(std::chrono::milliseconds(30)), !r.held);
        break;
      case Way::halt:
        std::thread(stores->last_try_from_any_thread()).join();
        break;
      case Way::gone:
        stores.reset();
        break;
    }
    EXPECT_EQ(stage.state(), r.held ? StoreChangeState::failed : StoreChangeState::made);
    if (!r.held) {
      EXPECT_EQ(game::db_ref(db, Value::symbol("last")), Value(40));
      EXPECT_EQ(game::db_ref(db, Value::symbol("best")), Value(601));
      EXPECT_EQ(game::db_ref(tutorial, Value::symbol("stage")), Value::keyword("move"));
      EXPECT_EQ(warnings(log), 0);
      continue;
    }
    EXPECT_EQ(file_text(db), "((best . 500) (last . 3))");
    EXPECT_EQ(warnings(log), 2) << "one for each store";
    const std::string held =
        " was not written: another writer still held the lock on its folder "
        "when the program ended";
    EXPECT_TRUE(log.contains("WARNING", "Store " + tutorial + held));
    EXPECT_TRUE(log.contains("WARNING", "Store " + db + held +
                                            ". The scores of the 2 games that ended (the last 40 "
                                            "turns, the best 601) could not be kept in " +
                                            db));
  }
}

// A halt while the game is in the middle of its stores (a write under way on a slow disk; here
// the frame's own try, stopped in its shutdown check) cannot wait for them: it names each store
// that waits all the same, the score's numbers in its line, and the files stay as they were.
TEST(StoresWaiting, AHaltWhileTheGameUsesItsStoresNamesEachStoreThatWaits) {
  testing_support::TempDir dir;
  const std::string db = (dir.path() / "dbal2").string(),
                    tutorial = (dir.path() / "db-tutorial").string();
  write_text(db, "((best . 500) (last . 3))");
  testing_support::LogCapture log;
  Stores stores;
  stores.begin_frame();
  auto other = hold_the_lock(dir.path());
  stores.keep_score(db, 601);
  stores.db_set(tutorial, Value::symbol("stage"), Value::keyword("move"));
  bool halted = false;
  stores.set_stop_request([&] {
    if (!std::exchange(halted, true)) std::thread(stores.last_try_from_any_thread()).join();
    return false;
  });
  stores.retry_waiting_changes();
  ASSERT_TRUE(halted);
  EXPECT_TRUE(log.contains("WARNING", "The stores had no last try: the game was still using them"));
  const std::string lost =
      " was not written: the program ended while the game was still using its stores";
  EXPECT_TRUE(log.contains("WARNING", "Store " + tutorial + lost));
  EXPECT_TRUE(log.contains("WARNING", "Store " + db + lost +
                                          ". The score of the game that ended (601 turns) could "
                                          "not be kept in " +
                                          db));
  EXPECT_EQ(warnings(log), 3);
  EXPECT_EQ(file_text(db), "((best . 500) (last . 3))");
}

// Two copies of the game whose scores both waited for the lock: whichever writes last, `last`
// is the game that ended last, and `best` the highest, whatever else the copies stored
// meanwhile.  A store that cannot tell -- written before the end of its last game was kept, or
// with an end after now (a clock set back) -- takes the score's.
TEST(StoresWaiting, AWaitingScoreNeverOverwritesTheLastOfAGameThatEndedAfterIt) {
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const double t = now - 100;  // the first game's end; the second's a second later
  struct Row {
    const char* name;
    std::string stored;
    bool second_writes_first;
    bool sound_switched;  // a third copy's change of its sound, asked after both ends
    std::int64_t last;
  };
  const std::string ended = " (last-ended . " + std::to_string(t - 50) + ")";
  const Row rows[] = {
      {"the first game's copy writes first", "((best . 5) (last . 5)" + ended + ")", false, false,
       7},
      {"the second game's copy writes first", "((best . 5) (last . 5)" + ended + ")", true, false,
       7},
      {"a third copy's sound change written first", "((best . 5) (last . 5)" + ended + ")", false,
       true, 7},
      {"a store of an older game that kept no end", "((best . 5) (last . 5))", true, false, 7},
      {"an end after now", "((best . 5) (last . 5) (last-ended . 1e300))", false, false, 7},
      {"a later game stored before",
       "((best . 5) (last . 5) (last-ended . " + std::to_string(t + 50) + "))", false, false, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    testing_support::TempDir dir;
    const std::string db = (dir.path() / "dbal2").string();
    write_text(db, r.stored);
    Stores first, second, third;
    auto other = hold_the_lock(dir.path());
    first.keep_score(db, 900, t);     // ended first, the higher score
    second.keep_score(db, 7, t + 1);  // ended last
    if (r.sound_switched) third.db_set(db, Value::symbol("mute-state"), Value::keyword("muted"));
    other.reset();
    if (r.sound_switched) third.retry_waiting_changes();
    for (Stores* copy :
         r.second_writes_first ? std::vector{&second, &first} : std::vector{&first, &second}) {
      copy->retry_waiting_changes();
      EXPECT_FALSE(copy->waiting(db));
    }
    EXPECT_EQ(game::db_ref(db, Value::symbol("best")), Value(900));
    EXPECT_EQ(game::db_ref(db, Value::symbol("last")), Value(r.last));
    if (r.sound_switched)
      EXPECT_EQ(game::db_ref(db, Value::symbol("mute-state")), Value::keyword("muted"));
  }
}

}  // namespace

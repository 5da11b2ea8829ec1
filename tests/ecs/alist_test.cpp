#include "ecs/alist.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include "ecs/registry.h"
#include "support/files.h"
#include "support/store_calls.h"
#include "support/temp_dir.h"

namespace ecs {
namespace {

namespace fs = std::filesystem;
Value sym(const char* s) {
  return Value::symbol(s);
}
Value kw(const char* s) {
  return Value::keyword(s);
}
Value L(std::initializer_list<Value> items) {
  return Value::list(items);
}

double now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

using testing_support::file_text;

TEST(Alist, Lookups) {
  const Value ab = L({L({sym("a"), 1}), L({sym("b"), 2})});
  struct Row {
    const char* name;
    Value alist, key;
    std::optional<Value> def;
    Value expected;
  };
  const Row rows[] = {
      {"list entry", ab, sym("b"), std::nullopt, Value(2)},
      {"pair entry", L({Value::cons(sym("a"), 1)}), sym("a"), std::nullopt, Value(1)},
      {"missing with default", L({L({sym("a"), 1})}), sym("c"), Value(9), Value(9)},
      {"missing without default", ab, sym("c"), std::nullopt, Value(false)},
      {"not a list", Value(false), sym("a"), Value(5), Value(5)},
      {"first entry wins", L({L({sym("a"), 1}), L({sym("a"), 2})}), sym("a"), std::nullopt,
       Value(1)},
      {"list key", L({L({L({kw("fragment-index"), 0}), 3})}), L({kw("fragment-index"), 0}),
       std::nullopt, Value(3)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.expected, alist_ref(r.alist, r.key, r.def));
  }
  EXPECT_THROW(alist_ref(L({L({sym("a")})}), sym("a")), Error);
}

TEST(Alist, TextAndNumberLookups) {
  const Value al = L({L({sym("n"), Value("42")}), L({sym("x"), Value("x")}),
                      L({sym("s"), sym("sym")}), L({sym("r"), 2.5}), L({sym("l"), L({1})})});
  EXPECT_EQ(Value(42), alist_refnum(al, sym("n"), Value(0)));
  EXPECT_EQ(Value(0), alist_refnum(al, sym("x"), Value(0)));
  EXPECT_EQ(Value(2.5), alist_refnum(al, sym("r"), Value(0)));
  EXPECT_EQ(Value(0), alist_refnum(al, sym("l"), Value(0)));
  EXPECT_EQ("sym", alist_refstr(al, sym("s"), "d"));
  EXPECT_EQ("2.5", alist_refstr(al, sym("r"), "d"));
  EXPECT_EQ("d", alist_refstr(al, sym("l"), "d"));
  EXPECT_EQ("d", alist_refstr(al, sym("missing"), "d"));
}

TEST(Alist, DeleteAndSet) {
  EXPECT_EQ(L({L({sym("a"), 2})}),
            alist_delkeys(L({L({sym("a"), 1}), L({sym("a"), 2})}), {sym("a"), sym("zz")}));
  const Value given = L({L({sym("a"), 1}), L({sym("timestamp"), 5})});
  const double before = now();
  const Value set = alist_set(given, {sym("a"), 2, sym("b"), 3, sym("lone")});
  ASSERT_EQ(3u, set.items().size());
  EXPECT_EQ(L({sym("a"), 2}), set.items()[0]);
  EXPECT_EQ(L({sym("b"), 3}), set.items()[1]);
  const Value stamp = alist_ref(set, sym("timestamp"));
  ASSERT_TRUE(stamp.is_real());
  EXPECT_GE(stamp.as_real(), before);
  EXPECT_LE(stamp.as_real(), now());
  EXPECT_EQ(2u, given.items().size());  // the given list is unchanged
  EXPECT_EQ(2u, alist_set(Value(false), sym("k"), 1).items().size());
}

TEST(AlistStore, GameShapesRoundTrip) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "dbal2";
  const Value store = Value::read(
      "((mute-state sound-only:) (last 12) (best 40) (fragment-index: 0) "
      "((fragment-index: 0) 3) ((0 . 2) (#t #f)) (timestamp 1700000000.25) "
      "(quote \"say \\\"hi\\\" \\\\ now\") (whole 2.0))");
  write_alist_to_file(path.string(), store);
  const std::string text = file_text(path);
  EXPECT_EQ('(', text.front());
  EXPECT_EQ(')', text.back());  // no line break after the datum
  EXPECT_NE(std::string::npos, text.find("\\\"hi\\\""));
  const Value back = read_alist_from_file(path.string());
  EXPECT_EQ(store, back);
  for (const Value& entry : store.items()) {
    SCOPED_TRACE(entry.write());
    EXPECT_EQ(alist_ref(store, entry.car()), alist_ref(back, entry.car()));
  }
  EXPECT_EQ(kw("sound-only"), alist_ref(back, sym("mute-state")));
  EXPECT_EQ(Value(0), alist_ref(back, kw("fragment-index")));
  EXPECT_EQ(Value(3), alist_ref(back, L({kw("fragment-index"), 0})));
  EXPECT_EQ(L({true, false}), alist_ref(back, Value::cons(0, 2)));
  EXPECT_EQ(Value(1700000000.25), alist_ref(back, sym("timestamp")));
  EXPECT_TRUE(alist_ref(back, sym("whole")).is_real());
  // Replacing keeps no temporary file behind.
  write_alist_to_file(path.string(), alist_set(back, sym("best"), 41));
  EXPECT_EQ(Value(41), alist_ref(read_alist_from_file(path.string()), sym("best")));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

TEST(AlistStore, BadFiles) {
  testing_support::TempDir dir;
  const fs::path empty = dir.path() / "empty";
  std::ofstream(empty).close();
  const Value eof = read_alist_from_file(empty.string());
  EXPECT_TRUE(eof_object_p(eof));
  EXPECT_EQ(Value(7), alist_ref(eof, sym("best"), Value(7)));
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"unclosed", "((a 1)"},
      {"stray close", ")"},
      {"bad string", "((a \"x))"},
      {"very deep", std::string(200000, '(')},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const fs::path p = dir.path() / "bad";
    std::ofstream(p) << r.text;
    EXPECT_THROW(read_alist_from_file(p.string()), Error);
  }
  EXPECT_THROW(read_alist_from_file((dir.path() / "missing").string()), Error);
  EXPECT_THROW(write_alist_to_file((dir.path() / "no" / "such").string(), Value()), Error);
}

// A writer killed earlier may have left temporary files under a process id that this
// process now has; they must not make the next writes fail.
TEST(AlistStore, LeftoverTemporaryFilesDoNotBlockWrites) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "db";
  const std::string stem = path.string() + ".tmp-" + std::to_string(::getpid()) + "-";
  for (int n = 0; n < 64; ++n) std::ofstream(stem + std::to_string(n)) << "((best";
  for (int best : {1, 2}) {
    SCOPED_TRACE(best);
    write_alist_to_file(path.string(), L({L({sym("best"), best})}));
    EXPECT_EQ(Value(best), alist_ref(read_alist_from_file(path.string()), sym("best")));
  }
}

// Temporary files whose writer no longer runs go with the next successful write; those of a
// running writer, of other stores and of other shapes stay.
TEST(AlistStore, SuccessfulWriteRemovesStaleTemporaryFiles) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "db";
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string d = std::to_string(dead), live = std::to_string(::getppid());
  const std::vector<std::string> stale = {"db.tmp-" + d + "-0", "db.tmp-" + d + "-17",
                                          "db.tmp-" + std::to_string(::getpid()) + "-3"};
  const std::vector<std::string> kept = {"db.tmp-" + live + "-1", "other.tmp-" + d + "-0",
                                         "db.tmp-notes", "db.tmp-" + d + "-x", "db.tmp--1-0"};
  for (const auto& names : {stale, kept})
    for (const auto& name : names) std::ofstream(dir.path() / name) << "((best";
  write_alist_to_file(path.string(), L({L({sym("best"), 3})}));
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  EXPECT_EQ(Value(3), alist_ref(read_alist_from_file(path.string()), sym("best")));
}

// A writer killed at any moment leaves the old store or the new one, whole.
TEST(AlistStore, KilledWriterLeavesAWholeStore) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "db";
  const Value old_store = L({L({sym("best"), 40})});
  write_alist_to_file(path.string(), old_store);
  std::vector<Value> entries;
  for (int i = 0; i < 20000; ++i) entries.push_back(L({i, Value("padding padding padding")}));
  const Value big = Value::list(std::move(entries));

  bool caught_mid_write = false;
  for (int attempt = 0; attempt < 20 && !caught_mid_write; ++attempt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) write_alist_to_file(path.string(), big);
    }
    // Kill as soon as the temporary file shows, that is while a write is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline &&
           std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()) < 2) {
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const Value now_stored = read_alist_from_file(path.string());
    EXPECT_TRUE(now_stored == old_store || now_stored == big);
    for (const auto& f : fs::directory_iterator(dir.path()))
      if (f.path() != path) {
        caught_mid_write = true;
        fs::remove(f.path());
      }
  }
  EXPECT_TRUE(caught_mid_write) << "no write was interrupted; the test proved nothing";
}

// A store file larger than the limit is refused unread; one of exactly the limit is read.
TEST(AlistStore, AFileLargerThanTheLimitIsRefusedUnread) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "db";
  const std::string list = "((best 7))";
  std::ofstream(path) << list << std::string(store_size_limit - list.size(), ' ');
  ASSERT_EQ(fs::file_size(path), store_size_limit);
  EXPECT_EQ(Value(7), alist_ref(read_alist_from_file(path.string()), sym("best")));
  std::ofstream(path, std::ios::app) << ' ';
  try {
    read_alist_from_file(path.string());
    ADD_FAILURE() << "read a file of more than the limit";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Store file " + path.string() + " is larger than 1048576 bytes");
  }
  // 100 MB of zeros (no room on the disk: a file with a hole).
  ASSERT_EQ(truncate(path.c_str(), 100 << 20), 0);
  EXPECT_THROW(read_alist_from_file(path.string()), Error);
}

// A store reached through a symbolic link is written through it: the link stays, the file it
// leads to (in a folder of its own, through a relative link, a chain of links, or not yet made)
// takes the list, and no temporary file is left in either folder.
TEST(AlistStore, WritesGoThroughSymbolicLinks) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // name in the game's folder -> to
    const char* target;  // in the other folder, where the list must end up
    bool target_exists;
  };
  const Case cases[] = {
      {"absolute link", {{"db", "@/scores"}}, "scores", true},
      {"relative link", {{"db", "../elsewhere/scores"}}, "scores", true},
      {"a chain of links", {{"db", "db-link"}, {"db-link", "@/scores"}}, "scores", true},
      {"a link to a file not made yet", {{"db", "@/scores"}}, "scores", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const fs::path game = dir.path() / "game", elsewhere = dir.path() / "elsewhere";
    fs::create_directories(game);
    fs::create_directories(elsewhere);
    if (c.target_exists) std::ofstream(elsewhere / c.target) << "((best 1))";
    for (const auto& [name, to] : c.links) {
      const std::string t = to[0] == '@' ? elsewhere.string() + (to + 1) : std::string(to);
      fs::create_symlink(t, game / name);
    }
    const fs::path db = game / "db";
    write_alist_to_file(db.string(), L({L({sym("best"), 40})}));
    EXPECT_TRUE(fs::is_symlink(db));
    EXPECT_EQ(fs::weakly_canonical(store_file(db.string()).target),
              fs::weakly_canonical(elsewhere / c.target));
    EXPECT_EQ(file_text(elsewhere / c.target), "((best 40))");
    EXPECT_EQ(Value(40), alist_ref(read_alist_from_file(db.string()), sym("best")));
    std::size_t entries = 0;
    for (const auto& folder : {game, elsewhere})
      entries += static_cast<std::size_t>(
          std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    EXPECT_EQ(entries, c.links.size() + 1) << "the links and the file, nothing else";
  }
  // Links in a circle lead nowhere: the write fails and leaves them.
  testing_support::TempDir dir;
  fs::create_symlink("b", dir.path() / "a");
  fs::create_symlink("a", dir.path() / "b");
  EXPECT_THROW(write_alist_to_file((dir.path() / "a").string(), L({})), Error);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "a"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "b"));
}

// A replaced store keeps its permissions; one this user may not write is left as it is (root
// may write any: it keeps its read-only permissions then).
TEST(AlistStore, AReplacedFileKeepsItsPermissions) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "db";
  for (const fs::perms p : {fs::perms::owner_read | fs::perms::owner_write,
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read}) {
    write_alist_to_file(path.string(), L({L({sym("best"), 1})}));
    fs::permissions(path, p);
    write_alist_to_file(path.string(), L({L({sym("best"), 2})}));
    EXPECT_EQ(fs::status(path).permissions(), p);
    EXPECT_EQ(file_text(path), "((best 2))");
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
  if (geteuid() == 0) {
    write_alist_to_file(path.string(), L({L({sym("best"), 3})}));
    EXPECT_EQ(file_text(path), "((best 3))");
  } else {
    EXPECT_THROW(write_alist_to_file(path.string(), L({L({sym("best"), 3})})), Error);
    EXPECT_EQ(file_text(path), "((best 2))");
  }
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

// The lock of a store's folder keeps a second writer out until the first lets go: one that
// waits longer than it may finds it busy, and so does one whose stop request comes (a shutdown:
// the wait ends at once, however long it might have been).  Stores of the same folder share the
// lock, and a link is locked where it leads.
TEST(StoreLock, KeepsASecondWriterOutUntilTheFirstLetsGo) {
  using namespace std::chrono;
  testing_support::TempDir dir;
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::create_symlink(elsewhere / "scores", dir.path() / "linked");
  const StoreFile db = store_file((dir.path() / "db").string());
  {
    StoreLock first(db);
    EXPECT_TRUE(first.locked());
    const auto asked = steady_clock::now();
    StoreLock second(store_file((dir.path() / "other").string()), milliseconds(50));
    EXPECT_GE(steady_clock::now() - asked, milliseconds(50)) << "it waited";
    EXPECT_TRUE(second.busy());
    EXPECT_FALSE(second.locked());
    int asked_to_stop = 0;
    const auto stopping = steady_clock::now();
    StoreLock stopped(db, minutes(10), [&asked_to_stop] { return ++asked_to_stop >= 3; });
    EXPECT_TRUE(stopped.busy());
    EXPECT_EQ(asked_to_stop, 3) << "the request is asked while the lock is waited for";
    EXPECT_LT(steady_clock::now() - stopping, minutes(1)) << "a backstop: it would wait 10";
    StoreLock through_the_link(store_file((dir.path() / "linked").string()), milliseconds(50));
    EXPECT_TRUE(through_the_link.locked()) << "the link leads to another folder";
  }
  StoreLock again(db, milliseconds(50));
  EXPECT_TRUE(again.locked());
  // A folder that is not there cannot be locked: the write after it will say what is wrong.
  StoreLock nowhere(store_file((dir.path() / "no-such-folder" / "db").string()));
  EXPECT_FALSE(nowhere.locked());
  EXPECT_FALSE(nowhere.busy());
}

// Writers on several threads, each adding one to a stored count many times, each change a
// read, change and write under the lock: no change is lost.
TEST(StoreLock, ChangesOfManyWritersAtOnceAreNeverLost) {
  testing_support::TempDir dir;
  const std::string db = (dir.path() / "db").string();
  write_alist_to_file(db, L({L({sym("count"), 0})}));
  constexpr int writers = 6, changes = 25;
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w)
    threads.emplace_back([&db] {
      for (int i = 0; i < changes; ++i) {
        StoreLock lock(store_file(db), std::chrono::seconds(120));
        ASSERT_FALSE(lock.busy());
        const Value stored = read_alist_from_file(db);
        const std::int64_t n = alist_ref(stored, sym("count")).as_integer();
        write_alist_to_file(db, alist_set(stored, sym("count"), Value::integer(n + 1)));
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Value(writers * changes), alist_ref(read_alist_from_file(db), sym("count")));
}

// The write never makes a file that the next read would refuse: a list whose text is exactly the
// limit is written, one byte more is refused and leaves the store as it was.
TEST(AlistStore, AWriteLargerThanTheLimitIsRefused) {
  testing_support::TempDir dir;
  const fs::path path = dir.path() / "db";
  const std::string shape = "((notes \"\"))";
  const auto list_of = [&shape](std::size_t bytes) {
    return L({L({sym("notes"), Value(std::string(bytes - shape.size(), 'x'))})});
  };
  write_alist_to_file(path.string(), list_of(store_size_limit));
  EXPECT_EQ(fs::file_size(path), store_size_limit);
  EXPECT_EQ(read_alist_from_file(path.string()), list_of(store_size_limit));
  try {
    write_alist_to_file(path.string(), list_of(store_size_limit + 1));
    ADD_FAILURE() << "wrote a file that the next read refuses";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write store file " + path.string() +
                                         ": it would hold 1048577 bytes; a store holds at most "
                                         "1048576");
  }
  EXPECT_EQ(fs::file_size(path), store_size_limit);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Something that is not a regular file where a store (or the file its link leads to) should be
// -- a device node, a FIFO, a folder, a socket -- is never replaced by a write.  A device node
// can only be made by root: elsewhere that case is skipped.
TEST(AlistStore, AWriteNeverReplacesWhatIsNotAFile) {
  struct Case {
    const char* name;
    std::function<int(const fs::path&)> make;  // 0 when made
    mode_t type;
  };
  const Case cases[] = {
      {"a device node",
       [](const fs::path& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)); }, S_IFCHR},
      {"a FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0600); }, S_IFIFO},
      {"a folder", [](const fs::path& p) { return mkdir(p.c_str(), 0700); }, S_IFDIR},
      {"a socket",
       [](const fs::path& p) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un a{};
         a.sun_family = AF_UNIX;
         std::strncpy(a.sun_path, p.c_str(), sizeof a.sun_path - 1);
         const int made = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
         close(fd);
         return made;
       },
       S_IFSOCK},
  };
  for (const Case& c : cases) {
    for (const bool linked : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (linked ? " a link leads to" : ""));
      testing_support::TempDir dir;
      const fs::path node = dir.path() / "node";
      if (c.make(node) != 0) {
        ASSERT_TRUE(c.type == S_IFCHR && geteuid() != 0) << strerror(errno);
        std::cout << "skipped (only root may make " << c.name << ")\n";
        continue;
      }
      const fs::path db = linked ? dir.path() / "db" : node;
      if (linked) fs::create_symlink("node", db);
      try {
        write_alist_to_file(db.string(), L({L({sym("best"), 1})}));
        ADD_FAILURE() << "replaced it";
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write store file " + db.string() + ": it is not a file");
      }
      struct stat st {};
      ASSERT_EQ(lstat(node.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, c.type);
      if (linked) EXPECT_TRUE(fs::is_symlink(db));
      EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                linked ? 2 : 1)
          << "no temporary file is left";
    }
  }
}

ino_t inode_of(const fs::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Setting a store aside renames it -- the same file under a new name, whatever its size --
// through a rename that replaces nothing or, where the file system has no such rename, a hard
// link and the old name removed.  On a file system with neither it says why and leaves the file
// where it was; nothing is ever copied.  A taken name is passed over.
TEST(AlistStore, SettingAsideRenamesAndNeverCopies) {
  struct Case {
    const char* name;
    bool rename_noreplace, links;
    const char* why;  // null: set aside
  };
  const Case cases[] = {
      {"a rename that replaces nothing", true, true, nullptr},
      {"no hard links", true, false, nullptr},
      {"no RENAME_NOREPLACE: a hard link, then the old name goes", false, true, nullptr},
      {"neither", false, false,
       "the file system can neither rename it without replacing another file nor give it a "
       "second name: Operation not permitted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    const fs::path db = dir.path() / "db";
    std::ofstream(db).close();
    fs::resize_file(db, std::uintmax_t{100} << 20);  // a hole: no room taken
    std::ofstream(dir.path() / "db.corrupt") << "an earlier one";
    const ino_t inode = inode_of(db);
    const testing_support::FileSystemWithout calls(c.rename_noreplace, c.links);
    const KeptFile aside = set_store_file_aside(store_file(db.string()));
    EXPECT_EQ(file_text(dir.path() / "db.corrupt"), "an earlier one") << "never replaced";
    if (!c.why) {
      EXPECT_EQ(aside.name, db.string() + ".corrupt-2");
      EXPECT_FALSE(fs::exists(db));
      EXPECT_EQ(inode_of(aside.name), inode) << "the same file";
      EXPECT_EQ(fs::hard_link_count(aside.name), 1u);
    } else {
      EXPECT_FALSE(aside.kept());
      EXPECT_EQ(aside.why, c.why);
      EXPECT_EQ(inode_of(db), inode);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "the store (under one name or the other) and the earlier copy";
  }
}

// A copy kept of a small damaged store is a second name for it where the file system allows,
// else a copy of its bytes; a file larger than a store may be is never copied, and a copy that
// fails midway (a full file system: a small tmpfs, where the test may mount one) leaves nothing.
TEST(AlistStore, ACopyIsALinkOrWholeOrNothing) {
  const std::string text = "((best 3) (last";
  {
    SCOPED_TRACE("hard links");
    testing_support::TempDir dir;
    const fs::path db = dir.path() / "db";
    std::ofstream(db) << text;
    const KeptFile copy = keep_store_file_copy(store_file(db.string()));
    EXPECT_EQ(copy.name, db.string() + ".corrupt");
    EXPECT_EQ(inode_of(copy.name), inode_of(db));
  }
  {
    SCOPED_TRACE("no hard links: a copy of the bytes, with the file's permissions");
    testing_support::TempDir dir;
    const fs::path db = dir.path() / "db";
    std::ofstream(db) << text;
    fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write);
    const testing_support::FileSystemWithout calls(true, false);
    const KeptFile copy = keep_store_file_copy(store_file(db.string()));
    ASSERT_TRUE(copy.kept()) << copy.why;
    EXPECT_NE(inode_of(copy.name), inode_of(db));
    EXPECT_EQ(file_text(copy.name), text);
    EXPECT_EQ(fs::status(copy.name).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(file_text(db), text);
  }
  {
    SCOPED_TRACE("no hard links, a file over the limit");
    testing_support::TempDir dir;
    const fs::path db = dir.path() / "db";
    std::ofstream(db).close();
    fs::resize_file(db, store_size_limit + 1);
    const testing_support::FileSystemWithout calls(true, false);
    const KeptFile copy = keep_store_file_copy(store_file(db.string()));
    EXPECT_FALSE(copy.kept());
    EXPECT_EQ(copy.why, "it is larger than a store may be, and no second name can be made for it");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
  SCOPED_TRACE("no hard links, and no room for the whole copy");
  testing_support::TempDir dir;
  const fs::path folder = dir.path() / "small";
  testing_support::SmallTmpfs tmpfs(folder, 256 << 10);
  if (!tmpfs.ok()) {
    std::cout << "skipped (no tmpfs can be mounted here: " << tmpfs.why() << ")\n";
    return;
  }
  const fs::path db = folder / "db";
  std::ofstream(db) << text << std::string(200 << 10, ' ');  // room for a quarter of a copy
  const testing_support::FileSystemWithout calls(true, false);
  const KeptFile copy = keep_store_file_copy(store_file(db.string()));
  EXPECT_FALSE(copy.kept());
  EXPECT_EQ(copy.why, std::strerror(ENOSPC));
  EXPECT_FALSE(fs::exists(db.string() + ".corrupt")) << "no part of a copy is left";
  EXPECT_EQ(fs::file_size(db), text.size() + (200 << 10));
}

}  // namespace
}  // namespace ecs

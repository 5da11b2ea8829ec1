/*
 * Exercises duremes, which go once from fresh to started to ended and run the hooks attached to
 * each step. Sequences, parallel groups and wrapped procedures are duremes too, so they can be
 * nested. The tests move the members along by hand with start_x and end_x, then read the started
 * and ended flags or a shared log. Every dureme is made in a census, which counts the living ones,
 * tells how long unstarted ones have waited and can wipe what was abandoned.
 */
#include "game/world/dureme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace game;

// A dureme that writes "<name> start" and "<name> end" into a shared log.
struct Logged {
  DuremeCensus census;
  std::vector<std::string> log;
  DuremePtr make(const std::string& name) {
    DuremePtr d = make_dureme_x(census);
    // The hooks keep a pointer to this object and their own copy of the name. The object must
    // therefore stay in place for as long as a hook may run, which is why each test declares it
    // before its duremes.
    on_start(d, [this, name] { log.push_back(name + " start"); });
    on_end(d, [this, name] { log.push_back(name + " end"); });
    return d;
  }
};

TEST(Dureme, StartAndEndRunTheirHooksOnceInTheOrderAdded) {
  Logged l;
  DuremePtr d = make_dureme_x(l.census);
  on_start(d, [&] { l.log.push_back("s1"); });
  on_start(d, [&] { l.log.push_back("s2"); });
  on_end(d, [&] { l.log.push_back("e1"); });
  on_end(d, [&] { l.log.push_back("e2"); });
  start_x(d);
  // Repeated calls are ignored, so each hook appears in the log just once.
  start_x(d);
  end_x(d);
  end_x(d);
  EXPECT_EQ(l.log, (std::vector<std::string>{"s1", "s2", "e1", "e2"}));
  // After the transitions a hook runs at once.
  on_start(d, [&] { l.log.push_back("late start"); });
  on_end(d, [&] { l.log.push_back("late end"); });
  EXPECT_EQ(l.log.back(), "late end");
  EXPECT_EQ(l.log[l.log.size() - 2], "late start");
}

TEST(Dureme, EndingAFreshDuremeRunsItsStartHooksFirst) {
  Logged l;
  DuremePtr d = l.make("d");
  // Ending implies starting, so end hooks can count on the start hooks having run.
  end_x(d);
  EXPECT_EQ(l.log, (std::vector<std::string>{"d start", "d end"}));
  EXPECT_TRUE(d->started);
  EXPECT_TRUE(d->ended);
}

TEST(Dureme, AHookThatStartsItsOwnDuremeAgainDoesNothing) {
  DuremeCensus c;
  DuremePtr d = make_dureme_x(c);
  int runs = 0;
  // The hook is stored inside the dureme, so a shared pointer captured here would make it keep
  // itself alive.
  std::weak_ptr<Dureme> self = d;
  on_start(d, [&runs, self] {
    ++runs;
    // The dureme has to count as started before its hooks run, or this call would run the hook
    // again without end.
    start_x(self.lock());
  });
  start_x(d);
  EXPECT_EQ(runs, 1);
}

TEST(Dureme, AnEndHookThatIsADuremeIsStartedNotEnded) {
  Logged l;
  DuremePtr a = l.make("a");
  DuremePtr b = l.make("b");
  // A hook may be a dureme instead of a procedure, which lets one follow another: the end of a
  // sets b going, and b then runs until something ends it.
  on_end(a, b);
  end_x(a);
  EXPECT_TRUE(b->started);
  EXPECT_FALSE(b->ended);
}

TEST(Dureme, NullHooksAreRefusedWithTheFixedTexts) {
  DuremeCensus c;
  DuremePtr d = make_dureme_x(c);
  struct Case {
    const char* name;
    void (*attach)(const DuremePtr&, DuremeHook);
    DuremeHook hook;
    // Compared with the exception's message character for character, spelling included.
    const char* text;
  };
  const Case cases[] = {
      {"start, null procedure", on_start, Procedure(),
       "on-start! requires hookes as either procedures or duremes."},
      {"start, null dureme", on_start, DuremePtr(),
       "on-start! requires hookes as either procedures or duremes."},
      {"end, null procedure", on_end, Procedure(),
       "on-end! requires hookes as either procedures or duremes."},
      {"end, null dureme", on_end, DuremePtr(),
       "on-end! requires hookes as either procedures or duremes."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    try {
      k.attach(d, k.hook);
      // Reached only when attach returned normally, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no failure";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), k.text);
    }
  }
  // A refused hook must leave no trace. All rows share d, so a single stray entry would show up
  // here.
  EXPECT_TRUE(d->on_start_hook.empty());
  EXPECT_TRUE(d->on_end_hook.empty());
}

TEST(Dureme, CompositionsOfNoAndOneMember) {
  using Compose = DuremePtr (*)(DuremeCensus&, std::vector<DuremePtr>);
  const std::pair<const char*, Compose> forms[] = {{"sequentially", sequentially},
                                                   {"in_parallel", in_parallel},
                                                   {"unsafe_sequentially", unsafe_sequentially},
                                                   {"unsafe_in_parallel", unsafe_in_parallel}};
  for (const auto& [name, compose] : forms) {
    SCOPED_TRACE(name);
    DuremeCensus c;
    DuremePtr none = compose(c, {});
    start_x(none);
    EXPECT_TRUE(none->ended) << "an empty composition ends as soon as it starts";
    DuremePtr m = make_dureme_x(c);
    // No wrapper is made for a single member, so starting or ending the result acts on m directly.
    EXPECT_EQ(compose(c, {m}), m) << "one member is the composition itself";
    // Nulls are dropped before the members are counted, so this list also has one member.
    EXPECT_EQ(compose(c, {nullptr, m, nullptr}), m) << "null members are left out";
  }
}

TEST(Dureme, SequentiallyRunsMembersOneAfterAnother) {
  Logged l;
  DuremePtr a = l.make("a"), b = l.make("b");
  DuremePtr r = sequentially(l.census, {a, b});
  start_x(r);
  EXPECT_EQ(l.log, (std::vector<std::string>{"a start"}));
  // The end of a starts b but not yet ends r; only the end of the last member does that.
  end_x(a);
  EXPECT_EQ(l.log, (std::vector<std::string>{"a start", "a end", "b start"}));
  EXPECT_FALSE(r->ended);
  end_x(b);
  EXPECT_TRUE(r->ended);
}

TEST(Dureme, RepeatedMembersAreDroppedBySequentially) {
  Logged l;
  DuremePtr d = l.make("d");
  // Once the repeat is dropped a single member is left, and that is returned as it is.
  EXPECT_EQ(sequentially(l.census, {d, d}), d);
  // The unsafe form makes d its own end hook, which does nothing: d has started by then.
  DuremePtr r = unsafe_sequentially(l.census, {d, d});
  start_x(r);
  end_x(d);
  EXPECT_TRUE(r->ended);
  EXPECT_EQ(l.log, (std::vector<std::string>{"d start", "d end"}));
}

TEST(Dureme, InParallelEndsWhenTheLastMemberEnds) {
  Logged l;
  DuremePtr a = l.make("a"), b = l.make("b");
  DuremePtr r = in_parallel(l.census, {a, b});
  start_x(r);
  EXPECT_TRUE(a->started && b->started);
  // Ended against the list order, to show that the group waits for all its members and not for the
  // one listed last.
  end_x(b);
  EXPECT_FALSE(r->ended);
  end_x(a);
  EXPECT_TRUE(r->ended);
}

TEST(Dureme, InParallelWithAnEndedMemberWaitsForTheRunningOne) {
  Logged l;
  DuremePtr done = l.make("done"), running = l.make("running");
  // Ended before the group exists, so the group must count it as finished without finishing
  // itself.
  end_x(done);
  DuremePtr r = in_parallel(l.census, {done, running});
  start_x(r);
  EXPECT_FALSE(r->ended);
  end_x(running);
  EXPECT_TRUE(r->ended);
}

TEST(Dureme, EndingANeverStartedCompositionStartsItsMembers) {
  Logged l;
  DuremePtr a = l.make("a"), b = l.make("b");
  DuremePtr seq = sequentially(l.census, {a, b});
  // Ending the fresh sequence first starts it, which starts a. As a has not ended, b never gets
  // its turn.
  end_x(seq);
  EXPECT_TRUE(seq->ended);
  EXPECT_TRUE(a->started);
  EXPECT_FALSE(b->started) << "ending the whole does not walk through its members";
  DuremePtr c = l.make("c"), d = l.make("d");
  DuremePtr par = in_parallel(l.census, {c, d});
  // A group starts all its members together, so here both are running after the forced start.
  end_x(par);
  EXPECT_TRUE(c->started && d->started);
}

TEST(Dureme, DuremeifyFollowsTheProceduresResult) {
  DuremeCensus c;
  // A null result means there is nothing to wait for, so the wrapper ends as soon as it starts.
  DuremePtr plain = duremeify(c, [] { return DuremePtr(); });
  start_x(plain);
  EXPECT_TRUE(plain->ended);

  DuremePtr inner = make_dureme_x(c);
  // When the procedure returns a dureme, the wrapper stays running until that one ends.
  DuremePtr wrapped = duremeify(c, [&] {
    start_x(inner);
    return inner;
  });
  start_x(wrapped);
  EXPECT_FALSE(wrapped->ended);
  end_x(inner);
  EXPECT_TRUE(wrapped->ended);
}

TEST(Dureme, CompositionsLeaveNothingBehind) {
  DuremeCensus c;
  // Weak pointers watch the compositions without keeping them alive; leaving the block below drops
  // the strong handles.
  std::weak_ptr<Dureme> finished, abandoned;
  {
    DuremePtr a = make_dureme_x(c), b = make_dureme_x(c), x = make_dureme_x(c);
    // Nobody ends the trivial dureme by hand, so r can only end here if that one finishes by
    // itself once the group before it is done.
    DuremePtr r = sequentially(c, {a, in_parallel(c, {b, x}), trivial_dureme(c)});
    finished = r;
    start_x(r);
    end_x(a);
    end_x(b);
    end_x(x);
    EXPECT_TRUE(r->ended);
    // Composed but never started: its members and it refer to one another.
    DuremePtr p = make_dureme_x(c), q = make_dureme_x(c);
    abandoned = in_parallel(c, {sequentially(c, {p, q}), duremeify(c, [p] { return p; })});
  }
  EXPECT_TRUE(finished.expired()) << "a finished composition frees itself";
  EXPECT_FALSE(abandoned.expired());
  wipe(c);
  EXPECT_TRUE(abandoned.expired()) << "the wipe breaks the cycles of abandoned ones";
  EXPECT_EQ(live_dureme_count(c), 0u);
}

// A dropped animation is told from one still queued by its age: the second member of a running
// sequence waits for the first; one that nothing will ever start waits for ever.
TEST(Dureme, NeverStartedOnesAreCountedByTheirAge) {
  DuremeCensus c;
  double now = 1000.0;
  // The census reads the time through this pointer, so assigning to now moves the clock. It is set
  // before the duremes are made because each records its time of building.
  c.clock_ms = &now;
  DuremePtr first = make_dureme_x(c), second = make_dureme_x(c);
  DuremePtr run = sequentially(c, {first, second});
  DuremePtr dropped = make_dureme_x(c);
  start_x(run);
  EXPECT_EQ(never_started_dureme_count(c), 2u);  // second, dropped
  EXPECT_EQ(dropped->built_ms, 1000.0);
  now = 3000.0;
  // All were built at 1000, so their age is 3000 - 1000 = 2000. A minimum of 2500 excludes them,
  // while 2000 includes them, as the limit itself counts.
  EXPECT_EQ(never_started_dureme_count(c, 2500.0), 0u);
  EXPECT_EQ(never_started_dureme_count(c, 2000.0), 2u);
  end_x(first);  // second starts
  EXPECT_EQ(never_started_dureme_count(c, 2000.0), 1u);
  EXPECT_EQ(never_started_dureme_count(c), 1u);
  wipe(c);
}

}  // namespace

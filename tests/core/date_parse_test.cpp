/*
 * Checks string_to_date, which walks a template and an input together and fills a Date from what
 * it reads. Successful rows compare the complete Date, so they also fix the defaults of fields the
 * template does not mention. Separate tests cover the century chosen for two-digit years, the flag
 * telling whether a zone was read, and the exact error texts.
 */
#include "core/date_parse.h"

#include <gtest/gtest.h>

#include "time_fixtures.h"

namespace core {
namespace {

using testing::FixedClock;
using testing::time_error_of;

TEST(DateParse, ReadsFieldsUnderTemplates) {
  struct Row {
    const char* input;
    const char* tmpl;
    Date expected;
  };
  const Row rows[] = {
      {"2017-06-11 14:00:36", "~Y-~m-~d ~H:~M:~S", make_date(0, 36, 0, 14, 11, 6, 2017, 0)},
      {"14:05", "~H:~M", make_date(0, 0, 5, 14, 1, 1, 0, 0)},
      {"Date: 11/06/2017", "~d/~m/~Y", make_date(0, 0, 0, 0, 11, 6, 2017, 0)},
      {"20170611", "~Y~m~d", make_date(0, 0, 0, 0, 11, 6, 2017, 0)},
      {"11 Jun 2017", "~d ~b ~Y", make_date(0, 0, 0, 0, 11, 6, 2017, 0)},
      {"Sunday, 11 June 2017", "~A, ~d ~B ~Y", make_date(0, 0, 0, 0, 11, 6, 2017, 0)},
      {"7/1/1970 9:05:00", "~m/~d/~Y ~H:~M:~S", make_date(0, 0, 5, 9, 1, 7, 1970, 0)},
      {"12:00 pm", "~I:~M ~p", make_date(0, 0, 0, 12, 1, 1, 0, 0)},
      {"12:00 am", "~I:~M ~p", make_date(0, 0, 0, 0, 1, 1, 0, 0)},
      {"12:30 PM", "~I:~M ~p", make_date(0, 0, 30, 12, 1, 1, 0, 0)},
      {"01:15 PM", "~I:~M ~p", make_date(0, 0, 15, 13, 1, 1, 0, 0)},
      {"PM 01:15", "~p ~I:~M", make_date(0, 0, 15, 1, 1, 1, 0, 0)},  // the later ~I wins
      {"10:00+0200", "~H:~M~z", make_date(0, 0, 0, 10, 1, 1, 0, 7'200)},
      {"10:00-0530", "~H:~M~z", make_date(0, 0, 0, 10, 1, 1, 0, -19'800)},
      {"10:00Z", "~H:~M~z", make_date(0, 0, 0, 10, 1, 1, 0, 0)},
      {"5.25", "~S.~N", make_date(250'000'000, 5, 0, 0, 1, 1, 0, 0)},
      {"5.000000001", "~S.~N", make_date(1, 5, 0, 0, 1, 1, 0, 0)},
      {" 7| 9", "~e|~k", make_date(0, 0, 0, 9, 7, 1, 0, 0)},
      {"x7", "~e", make_date(0, 0, 0, 0, 7, 1, 0, 0)},  // any non-digit pads
      {"99:00 and more", "~H:~M", make_date(0, 0, 0, 99, 1, 1, 0, 0)},
      {"~5", "~~~S", make_date(0, 5, 0, 0, 1, 1, 0, 0)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.input) + " / " + r.tmpl);
    EXPECT_EQ(string_to_date(r.input, r.tmpl), r.expected);
  }
}

TEST(DateParse, TwoDigitYearsStayWithinFiftyYearsAhead) {
  // The century depends on the current year, so the clock is pinned. From 2026, 76 gives 2076,
  // exactly fifty years ahead, while 77 would be fifty-one ahead and falls back to 1977.
  FixedClock clock(1'780'000'000);  // 2026-05-28
  EXPECT_EQ(string_to_date("17", "~y").year, 2017);
  EXPECT_EQ(string_to_date("76", "~y").year, 2076);
  EXPECT_EQ(string_to_date("77", "~y").year, 1977);
  EXPECT_EQ(string_to_date("80", "~y").year, 1980);
}

TEST(DateParse, ReportsWhetherAZoneWasRead) {
  // Starting at true proves that the first call writes false when the template has no ~z, rather
  // than leaving the flag alone.
  bool zone = true;
  string_to_date("10:00", "~H:~M", &zone);
  EXPECT_FALSE(zone);
  string_to_date("10:00Z", "~H:~M~z", &zone);
  EXPECT_TRUE(zone);
}

TEST(DateParse, FailuresCarryTheirTexts) {
  struct Row {
    const char* input;
    const char* tmpl;
    const char* type;
    const char* value;
  };
  // The two error types carry different values: bad-date-format-string returns the template,
  // bad-date-template-string a description of what went wrong in the input. Month names must match
  // in case, unlike the am and pm markers, which are read in both cases. ~e needs two characters,
  // so a lone 7 ends too early, and a numeric zone needs four digits after its sign.
  const Row rows[] = {
      {"2017-06-11", "~Y/~m/~d", "bad-date-format-string", "~Y/~m/~d"},
      {"5", "~S.~N", "bad-date-format-string", "~S.~N"},
      {"12", "~H:~", "bad-date-format-string", "~H:~"},
      {"12", "~H~", "bad-date-format-string", "~H~"},
      {"12", "~q", "bad-date-format-string", "~q"},
      {"12:", "~H:~M", "bad-date-format-string", "~H:~M"},
      {"11 JUN 2017", "~d ~b ~Y", "bad-date-template-string",
       "Invalid string for tm:locale-abbr-month->index"},
      {"11 Sept 2017", "~d ~b ~Y", "bad-date-template-string",
       "Invalid string for tm:locale-abbr-month->index"},
      {"11 june 2017", "~d ~B ~Y", "bad-date-template-string",
       "Invalid string for tm:locale-long-month->index"},
      {"7x", "~e", "bad-date-template-string", "Non-numeric characters in integer read."},
      {"7", "~e", "bad-date-template-string", "Premature ending to integer read."},
      {"x", "~~", "bad-date-template-string", "Invalid character match."},
      {"10:00+02", "~H:~M~z", "bad-date-template-string", "Invalid time zone number #!eof"},
      {"10:00+02x0", "~H:~M~z", "bad-date-template-string", "Non-integer character x"},
      {"10:00+02:00", "~H:~M~z", "bad-date-template-string", "Non-integer character :"},
  };
  for (const auto& r : rows) {
    // Templates repeat between rows, so the trace names the input as well.
    SCOPED_TRACE(std::string(r.input) + " / " + r.tmpl);
    TimeError e = time_error_of([&] { string_to_date(r.input, r.tmpl); });
    EXPECT_EQ(e.message(), "string->date");
    EXPECT_EQ(e.type(), r.type);
    EXPECT_EQ(e.value(), r.value);
  }
}

}  // namespace
}  // namespace core

#pragma once
// string_to_date: reads a date out of text under a tilde template ("~Y-~m-~d ~H:~M:~S").
// Lenient: input that does not fit a field is skipped before it, and input left after the
// template is ignored; fields are not range-checked.  Any thread.  Failures raise
// TimeError from "string->date" (bad-date-format-string / bad-date-template-string).
#include <string_view>

#include "core/date.h"

namespace core {

// Fields the template does not set keep 1 January of year 0, 00:00:00.0, offset 0.
// When zone_read is given it is set to whether the template read a zone ("~z").
Date string_to_date(std::string_view input, std::string_view template_string,
                    bool* zone_read = nullptr);

int tm_char_to_int(char c);  // '0' .. '9' -> 0 .. 9, else -1

}  // namespace core

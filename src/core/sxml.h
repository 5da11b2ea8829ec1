#pragma once
// SXML to XML: writes nested Value lists such as (a (@ (href "x")) "text") as XML text.
// A lenient writer: it escapes nothing (callers write entities as (& name)) and closes an
// element only when content followed its name.  Pure, any thread; never throws for list
// input.
#include <iosfwd>
#include <string>

#include "core/value.h"

namespace core {

void sxml_to_xml(const Value& list, std::ostream& out);
std::string sxml_to_xml(const Value& list);

}  // namespace core

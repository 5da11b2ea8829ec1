#include "core/sxml.h"

#include <ostream>
#include <sstream>

namespace core {

namespace {

bool is_form(const Value& v, std::string_view head) {
  return v.is_pair() && v.car().is_symbol(head);
}

}  // namespace

void sxml_to_xml(const Value& list, std::ostream& out) {
  if (!list.is_pair()) return;
  const std::vector<Value>& items = list.items();
  // The open element (empty for none or xml-concat) and the content written since it opened.
  std::string tag;
  int count = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Value& x = items[i];
    if (x.is_symbol("xml-concat")) {
      tag.clear();
      count = 0;
    } else if (x.is_symbol()) {
      out << '<' << x.symbol_name();
      if (i + 1 < items.size() && is_form(items[i + 1], "@")) {
        for (const Value& attr : items[i + 1].items()) {
          if (!attr.is_pair() || attr.items().size() < 2) continue;  // (@ ...) head or malformed
          out << ' ' << attr.items()[0].display() << "=\"" << attr.items()[1].display() << '"';
        }
      }
      out << '>';
      tag = x.symbol_name();
      count = 0;
    } else if (is_form(x, "@")) {
      // Attributes not right after an element name are ignored.
    } else if (is_form(x, "&")) {
      out << '&' << (x.items().size() > 1 ? x.items()[1].display() : std::string()) << ';';
      ++count;
    } else if (x.is_pair() || x.is_nil()) {
      sxml_to_xml(x, out);
      ++count;
    } else if (x.is_string()) {
      out << x.as_string();
      ++count;
    } else {
      ++count;  // numbers, booleans and the like write nothing but count as content
    }
  }
  if (!tag.empty() && count > 0) out << "</" << tag << '>';
}

std::string sxml_to_xml(const Value& list) {
  std::ostringstream out;
  sxml_to_xml(list, out);
  return out.str();
}

}  // namespace core

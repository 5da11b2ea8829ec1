#pragma once
// Guis and widgets: property tables keyed by interned names, holding core::Values.  A gui is
// a table with a widget list and an origin offset; a widget is nothing but its properties,
// some of them handles (draw, input, update) that the render and input loops call.  Main
// thread only.  Only glgui_widget_add's flat form checks anything (odd argument count); other
// misuse is the caller's fault.  Don't use the predefined names in static initialisers.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.h"

namespace gui {

// A property name, interned: two Props of the same text are the same Prop, compared by
// address.  Interning is a hash lookup (main thread only); keep Props around instead of making
// them per call in hot code.
class Prop {
 public:
  explicit Prop(std::string_view name);
  const std::string& name() const { return *name_; }
  friend bool operator==(Prop a, Prop b) { return a.name_ == b.name_; }

 private:
  const std::string* name_;
};

// The names the toolkit core reads, and the conventional ones of the widget set.
namespace prop {
extern const Prop widget_list, widget_count, xofs, yofs, isgui;
extern const Prop draw_handle, input_handle, update_handle;
extern const Prop hidden, modal, modalinput, propagate, container;
extern const Prop x, y, w, h, callback, color, bgcolor, font, image, rounded, align, armed, value,
    focus;
extern const Prop draggable_x_p, draggable_y_p, drag_keep, drag_oldx, drag_oldy, dragged_p;
}  // namespace prop

class Table;
using TablePtr = std::shared_ptr<Table>;
// A gui and a widget are both property tables; the names say which role a parameter plays.
using Gui = Table;
using Widget = Table;

// One property table.  Few entries, so a flat vector searched by name address.
class Table : public std::enable_shared_from_this<Table> {
 public:
  static TablePtr make() { return TablePtr(new Table()); }

  const core::Value* find(Prop p) const;
  // The stored value, or fallback when absent.
  core::Value get(Prop p, const core::Value& fallback = core::Value(false)) const;
  // Stores without calling any update handle (glgui_widget_set calls it).
  void put(Prop p, core::Value v);
  // False when the name was absent.
  bool remove(Prop p);
  std::size_t size() const { return entries_.size(); }

  // Typed readers.  An absent name, false or a value of another kind gives the fallback.
  double number(Prop p, double fallback = 0.0) const;
  std::optional<double> number_opt(Prop p) const;
  bool flag(Prop p) const;  // absent and false read false; any other value reads true
  std::int64_t integer(Prop p, std::int64_t fallback = 0) const;
  TablePtr table(Prop p) const;

 private:
  Table() = default;
  std::vector<std::pair<Prop, core::Value>> entries_;
};

// Tables travel inside Values as native objects (a widget list is a list of them).
core::Value table_value(const TablePtr& t);
core::Value table_value(Table& t);
TablePtr as_table(const core::Value& v);

// The handles a widget may carry, typed.  Wrap them with the functions below before storing
// them; a plain core procedure value is accepted in their place too and then receives its
// arguments as Values (tables as native objects, names as symbols).
using DrawHandle = std::function<void(Gui& gui, Widget& widget)>;
using InputHandle = std::function<bool(Gui& gui, Widget& widget, int type, double x, double y)>;
using UpdateHandle =
    std::function<void(Gui& gui, Widget& widget, Prop name, const core::Value& value)>;
// A property computed on read by glgui_widget_get_dyn from the drawing area's size.
using DynamicProperty =
    std::function<core::Value(Gui& gui, Widget& widget, double width, double height)>;

core::Value draw_handle(DrawHandle fn);
core::Value input_handle(InputHandle fn);
core::Value update_handle(UpdateHandle fn);
core::Value dynamic_property(DynamicProperty fn);

// True for a wrapped handle of any kind and for a core procedure value.
bool is_procedure(const core::Value& v);
// Each call answers whether v was callable as that kind of handle (nothing happens if not).
bool call_draw(const core::Value& v, Gui& gui, Widget& widget);
std::optional<bool> call_input(const core::Value& v, Gui& gui, Widget& widget, int type, double x,
                               double y);
bool call_update(const core::Value& v, Gui& gui, Widget& widget, Prop name,
                 const core::Value& value);
std::optional<core::Value> call_dynamic(const core::Value& v, Gui& gui, Widget& widget,
                                        double width, double height);

// A gui: empty widget list, count 0, origin (x0, y0), isgui true.
TablePtr make_glgui();
TablePtr make_glgui(double x0);
TablePtr make_glgui(double x0, double y0);

core::Value glgui_get(const Gui& gui, Prop name);  // false when absent
core::Value glgui_get(const Gui& gui, Prop name, const core::Value& fallback);
void glgui_set(Gui& gui, Prop name, core::Value value);

using PropertyList = std::initializer_list<std::pair<Prop, core::Value>>;
// Appends a new widget holding the pairs (drawn last, offered events first); returns it.
// A name given twice keeps its last value.
TablePtr glgui_widget_add(Gui& gui, PropertyList props);
// The same from a flat list name1 value1 name2 value2 ... (names as symbols, keywords or
// strings).  An odd count throws std::invalid_argument
// "glgui-widget-add: arguments must come in pairs: " followed by the list, gui unchanged.
TablePtr glgui_widget_add(Gui& gui, const std::vector<core::Value>& args);
// Drops every entry of widget from the list; the count goes down by one regardless.
void glgui_widget_delete(Gui& gui, const Widget& widget);

core::Value glgui_widget_get(const Gui& gui, const Widget& widget, Prop name);
core::Value glgui_widget_get_def(const Gui& gui, const Widget& widget, Prop name,
                                 const core::Value& fallback);
// A dynamic property answers its procedure's result for the current drawing area.
core::Value glgui_widget_get_dyn(Gui& gui, Widget& widget, Prop name);
// Stores, then calls the widget's update handle with the stored value.  Returns true.
bool glgui_widget_set(Gui& gui, Widget& widget, Prop name, core::Value value);
void glgui_widget_clear(Gui& gui, Widget& widget, Prop name);
// glgui_widget_set on every widget of the gui's list, in list order.
void glgui_widget_setglobal(Gui& gui, Prop name, const core::Value& value);

// The widgets of a gui (or container), in list order; empty when it has no list.
std::vector<TablePtr> glgui_widgets(const Gui& gui);

}  // namespace gui

/*
 * Implements the property tables that guis and widgets are made of, and the typed handles stored
 * in them. Names are interned, so a lookup compares addresses along a short vector.
 * glgui_widget_add fills a table and appends it to the gui's widget list; after that, writes go
 * either through put, which is silent, or through glgui_widget_set, which also runs the widget's
 * update handle. The call_ functions take a wrapped C++ handle or a core procedure and tell the
 * caller when a value is neither.
 */
#include "gui/widget.h"

#include <stdexcept>
#include <unordered_set>

#include "gui/render.h"

namespace gui {

namespace {

// Elements of an unordered_set keep their address when it rehashes, which is what lets a Prop hold
// a bare pointer into it. As a function-local static, the set exists as soon as the first Prop
// constant asks for it, whatever the initialisation order.
std::unordered_set<std::string>& interned() {
  static auto* names = new std::unordered_set<std::string>();  // never destroyed
  return *names;
}

// Each kind of handle has its own struct, so as_native can tell a draw handle from an input handle
// by type.
struct DrawBox {
  DrawHandle fn;
};
struct InputBox {
  InputHandle fn;
};
struct UpdateBox {
  UpdateHandle fn;
};
struct DynamicBox {
  DynamicProperty fn;
};

core::Value name_value(Prop p) {
  return core::Value::symbol(p.name());
}

Prop name_of(const core::Value& v) {
  if (v.is_symbol()) return Prop(v.symbol_name());
  if (v.is_keyword()) return Prop(v.keyword_name());
  if (v.is_string()) return Prop(v.as_string());
  throw std::invalid_argument("glgui-widget-add: a property name must be a symbol: " + v.write());
}

// Builds a new list from a copy of the old one. A missing or non-list entry counts as empty and a
// missing count as 0, so a plain table can serve as a container: its first widget gives a list of
// one and a count of 1.
void add_to_list(Gui& gui, const TablePtr& widget) {
  std::vector<core::Value> items;
  if (const core::Value* list = gui.find(prop::widget_list); list && list->is_list())
    items = list->items();
  items.push_back(table_value(widget));
  gui.put(prop::widget_list, core::Value::list(std::move(items)));
  gui.put(prop::widget_count, gui.integer(prop::widget_count) + 1);
}

}  // namespace

Prop::Prop(std::string_view name) : name_(&*interned().emplace(name).first) {}

namespace prop {
const Prop widget_list("widget-list"), widget_count("widget-count"), xofs("xofs"), yofs("yofs"),
    isgui("isgui");
const Prop draw_handle("draw-handle"), input_handle("input-handle"), update_handle("update-handle");
const Prop hidden("hidden"), modal("modal"), modalinput("modalinput"), propagate("propagate"),
    container("container");
const Prop x("x"), y("y"), w("w"), h("h"), callback("callback"), color("color"), bgcolor("bgcolor"),
    font("font"), image("image"), rounded("rounded"), align("align"), armed("armed"),
    value("value"), focus("focus");
const Prop draggable_x_p("draggable_x?"), draggable_y_p("draggable_y?"), drag_keep("drag_keep"),
    drag_oldx("drag_oldx"), drag_oldy("drag_oldy"), dragged_p("dragged?");
}  // namespace prop

// The pointer leads into entries_, so putting a new name or removing one may leave it dangling;
// copy the value before running code that can change the table.
const core::Value* Table::find(Prop p) const {
  for (const auto& [name, value] : entries_)
    if (name == p) return &value;
  return nullptr;
}

core::Value Table::get(Prop p, const core::Value& fallback) const {
  const core::Value* v = find(p);
  return v ? *v : fallback;
}

// Overwriting in place keeps each name unique, which is why find and remove can stop at the first
// match.
void Table::put(Prop p, core::Value v) {
  for (auto& [name, value] : entries_)
    if (name == p) {
      value = std::move(v);
      return;
    }
  entries_.emplace_back(p, std::move(v));
}

bool Table::remove(Prop p) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->first == p) {
      entries_.erase(it);
      return true;
    }
  return false;
}

double Table::number(Prop p, double fallback) const {
  return number_opt(p).value_or(fallback);
}

std::optional<double> Table::number_opt(Prop p) const {
  const core::Value* v = find(p);
  if (v && v->is_number()) return v->as_number();
  return std::nullopt;
}

bool Table::flag(Prop p) const {
  const core::Value* v = find(p);
  return v && v->truthy();
}

std::int64_t Table::integer(Prop p, std::int64_t fallback) const {
  const core::Value* v = find(p);
  if (v && v->is_integer()) return v->as_integer();
  return fallback;
}

TablePtr Table::table(Prop p) const {
  const core::Value* v = find(p);
  return v ? as_table(*v) : nullptr;
}

core::Value table_value(const TablePtr& t) {
  return core::Value::native(t);
}
core::Value table_value(Table& t) {
  return core::Value::native(t.shared_from_this());
}
TablePtr as_table(const core::Value& v) {
  return v.as_native<Table>();
}

core::Value draw_handle(DrawHandle fn) {
  return core::Value::native(std::make_shared<DrawBox>(DrawBox{std::move(fn)}));
}
core::Value input_handle(InputHandle fn) {
  return core::Value::native(std::make_shared<InputBox>(InputBox{std::move(fn)}));
}
core::Value update_handle(UpdateHandle fn) {
  return core::Value::native(std::make_shared<UpdateBox>(UpdateBox{std::move(fn)}));
}
core::Value dynamic_property(DynamicProperty fn) {
  return core::Value::native(std::make_shared<DynamicBox>(DynamicBox{std::move(fn)}));
}

bool is_procedure(const core::Value& v) {
  if (v.is_procedure()) return true;
  if (!v.is_native()) return false;
  return v.as_native<DrawBox>() || v.as_native<InputBox>() || v.as_native<UpdateBox>() ||
         v.as_native<DynamicBox>();
}

bool call_draw(const core::Value& v, Gui& gui, Widget& widget) {
  if (auto box = v.as_native<DrawBox>()) {
    box->fn(gui, widget);
    return true;
  }
  if (v.is_procedure()) {
    v.call({table_value(gui), table_value(widget)});
    return true;
  }
  return false;
}

// nullopt means v could not be called as an input handle, while false means it ran and answered
// false; callers must keep the two apart.
std::optional<bool> call_input(const core::Value& v, Gui& gui, Widget& widget, int type, double x,
                               double y) {
  if (auto box = v.as_native<InputBox>()) return box->fn(gui, widget, type, x, y);
  if (v.is_procedure()) return v.call({table_value(gui), table_value(widget), type, x, y}).truthy();
  return std::nullopt;
}

bool call_update(const core::Value& v, Gui& gui, Widget& widget, Prop name,
                 const core::Value& value) {
  if (auto box = v.as_native<UpdateBox>()) {
    box->fn(gui, widget, name, value);
    return true;
  }
  if (v.is_procedure()) {
    v.call({table_value(gui), table_value(widget), name_value(name), value});
    return true;
  }
  return false;
}

std::optional<core::Value> call_dynamic(const core::Value& v, Gui& gui, Widget& widget,
                                        double width, double height) {
  if (auto box = v.as_native<DynamicBox>()) return box->fn(gui, widget, width, height);
  if (v.is_procedure()) return v.call({table_value(gui), table_value(widget), width, height});
  return std::nullopt;
}

TablePtr make_glgui() {
  return make_glgui(0.0, 0.0);
}
TablePtr make_glgui(double x0) {
  return make_glgui(x0, 0.0);
}
TablePtr make_glgui(double x0, double y0) {
  TablePtr g = Table::make();
  g->put(prop::widget_list, core::Value());
  g->put(prop::widget_count, 0);
  g->put(prop::xofs, x0);
  g->put(prop::yofs, y0);
  g->put(prop::isgui, true);
  return g;
}

core::Value glgui_get(const Gui& gui, Prop name) {
  return gui.get(name);
}
core::Value glgui_get(const Gui& gui, Prop name, const core::Value& fallback) {
  return gui.get(name, fallback);
}
void glgui_set(Gui& gui, Prop name, core::Value value) {
  gui.put(name, std::move(value));
}

TablePtr glgui_widget_add(Gui& gui, PropertyList props) {
  TablePtr w = Table::make();
  for (const auto& [name, value] : props) w->put(name, value);
  add_to_list(gui, w);
  return w;
}

// Checks come before add_to_list: an odd count throws before a table is made, and a bad name
// throws out of name_of with only the unattached table lost.
TablePtr glgui_widget_add(Gui& gui, const std::vector<core::Value>& args) {
  if (args.size() % 2 != 0)
    throw std::invalid_argument("glgui-widget-add: arguments must come in pairs: " +
                                core::Value::list(args).write());
  TablePtr w = Table::make();
  for (std::size_t i = 0; i < args.size(); i += 2) w->put(name_of(args[i]), args[i + 1]);
  add_to_list(gui, w);
  return w;
}

void glgui_widget_delete(Gui& gui, const Widget& widget) {
  std::vector<core::Value> kept;
  // Matches by address, so another widget with equal properties stays, and so do items that are
  // not tables.
  if (const core::Value* list = gui.find(prop::widget_list); list && list->is_list())
    for (const core::Value& item : list->items())
      if (as_table(item).get() != &widget) kept.push_back(item);
  // Replacing the list may drop the last reference to widget, so it must not be touched from here
  // on.
  gui.put(prop::widget_list, core::Value::list(std::move(kept)));
  gui.put(prop::widget_count, gui.integer(prop::widget_count) - 1);
}

core::Value glgui_widget_get(const Gui&, const Widget& widget, Prop name) {
  return widget.get(name);
}

core::Value glgui_widget_get_def(const Gui&, const Widget& widget, Prop name,
                                 const core::Value& fallback) {
  return widget.get(name, fallback);
}

// Calls only a dynamic property or a core procedure; a wrapped draw, input or update handle comes
// back as stored. Read a callback with glgui_widget_get instead, or a core procedure kept there
// would run.
core::Value glgui_widget_get_dyn(Gui& gui, Widget& widget, Prop name) {
  core::Value v = widget.get(name);
  if (auto r = call_dynamic(v, gui, widget, glgui_width_get(), glgui_height_get())) return *r;
  return v;
}

// The put comes first so that the handle finds the new value in the table. Setting update-handle
// itself therefore calls the new handle at once, and a handle that sets a property of its own
// widget this way re-enters itself.
bool glgui_widget_set(Gui& gui, Widget& widget, Prop name, core::Value value) {
  widget.put(name, value);
  if (const core::Value* handle = widget.find(prop::update_handle)) {
    core::Value h = *handle;  // the handle may replace itself
    call_update(h, gui, widget, name, value);
  }
  return true;
}

void glgui_widget_clear(Gui&, Widget& widget, Prop name) {
  widget.remove(name);
}

void glgui_widget_setglobal(Gui& gui, Prop name, const core::Value& value) {
  // The returned vector holds its own references, so an update handle may add or delete widgets
  // during the loop: added ones are not visited, deleted ones still are.
  for (const TablePtr& w : glgui_widgets(gui)) glgui_widget_set(gui, *w, name, value);
}

std::vector<TablePtr> glgui_widgets(const Gui& gui) {
  std::vector<TablePtr> out;
  if (const core::Value* list = gui.find(prop::widget_list); list && list->is_list())
    for (const core::Value& item : list->items())
      if (TablePtr t = as_table(item)) out.push_back(std::move(t));
  return out;
}

}  // namespace gui

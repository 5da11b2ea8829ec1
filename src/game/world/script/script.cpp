// The script host: the entries into the script state (a chunk, a callback), the errors they
// end with, and the start-up script files.  Its parts: script_impl.h.
#include "game/world/script/script.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/assert.h"
#include "core/log.h"
#include "core/string.h"
#include "game/world/script/script_impl.h"

namespace game {

namespace scripting {

ScriptHost::Impl* impl_of(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return static_cast<ScriptHost::Impl*>(ud);
}

std::string one_line(std::string_view text, std::size_t limit) {
  return core::string_abbreviate(text, limit, ' ');
}

std::string megabytes(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
}

bool has_place(const char* s) {
  for (const char* p = s; *p && *p != '\n'; ++p) {
    if (*p != ':' || !std::isdigit(static_cast<unsigned char>(p[1]))) continue;
    const char* q = p + 1;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    if (*q == ':') return true;
  }
  return false;
}

}  // namespace scripting

namespace {

using scripting::has_place;
using scripting::impl_of;
using scripting::megabytes;
using scripting::one_line;
using scripting::push_any;
using scripting::push_place;

// The message handler of every entry: the error as text with its place, and the traceback.
int message_handler(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING && has_place(lua_tostring(L, 1))) {
    lua_pushvalue(L, 1);
  } else {
    push_place(L, 1);
    luaL_tolstring(L, 1, nullptr);  // __tostring for objects that have one
    lua_concat(L, 2);
  }
  luaL_traceback(L, L, lua_tostring(L, -1), 1);
  return 1;
}

// Pushes the arguments of a callback (a vector of ScriptAny at index 1) and calls the function
// at index 2 with them.
int call_with_arguments(lua_State* L) {
  const auto* args = static_cast<const std::vector<ScriptAny>*>(lua_touserdata(L, 1));
  const int n = static_cast<int>(args->size());
  luaL_checkstack(L, n, "too many arguments");
  for (int k = 0; k < n; ++k) push_any(L, (*args)[static_cast<std::size_t>(k)]);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// Keeps the Lua stack as it was when a C++ frame leaves, however it leaves.
class StackTop {
 public:
  explicit StackTop(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  ~StackTop() { lua_settop(L_, top_); }
  StackTop(const StackTop&) = delete;
  StackTop& operator=(const StackTop&) = delete;
  int top() const { return top_; }

 private:
  lua_State* L_;
  int top_;
};

// One entry into the state; the outermost starts the clock and the watchdog.  file and role
// name it: the script file it belongs to and what it is ("the body", "a timeout").
class Entry {
 public:
  Entry(ScriptHost::Impl& s, const std::string& file, const char* role) : s_(s) {
    if (s_.depth == 0)
      s_.begin_outermost(file, role);
    else
      s_.budget.nested_entry_begins();
    ++s_.depth;
  }
  ~Entry() {
    if (--s_.depth == 0)
      s_.end_outermost();
    else
      s_.budget.nested_entry_ends();
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  bool outermost() const { return s_.depth == 1; }

 private:
  ScriptHost::Impl& s_;
};

}  // namespace

void ScriptHost::Impl::begin_outermost(const std::string& file, const char* role) {
  const std::string what = file + " (" + role + ")";
  if (budget.stopping())
    throw ScriptInterrupted(what + ": script not run: the program is shutting down");
  memory_where = {};
  running_file = file;
  running = what;
  budget.begin(what);
  // Last: once it is set, the entry's end takes it off again.
  log.start();
}

void ScriptHost::Impl::end_outermost() {
  log.stop();
  budget.end();
  results.clear();
}

void ScriptHost::Impl::fail(int status, bool outermost) {
  std::string text = "(an error without a message)";
  if (lua_type(L, -1) == LUA_TSTRING) {
    std::size_t n = 0;
    const char* m = lua_tolstring(L, -1, &n);
    text.assign(m, n);
  }
  lua_pop(L, 1);
  std::string traceback;
  if (const auto cut = text.find("\nstack traceback:\n"); cut != std::string::npos) {
    traceback = text.substr(cut + 1);
    text.resize(cut);
  }
  if (outermost) log.stop();  // the host's own lines are never dropped
  // The outermost entry names the script and the entry from what the host knows; whatever
  // place the message holds (Lua's, or one a script wrote) is part of the message.
  const std::string doom_message = budget.doom_message();
  if (budget.doom() == ScriptBudget::Doom::stop) {
    if (!outermost) throw ScriptError(doom_message);
    const std::string stopped = one_line(running + ": " + doom_message);
    core::log_system(stopped);
    throw ScriptInterrupted(stopped);
  }
  if (budget.doom() == ScriptBudget::Doom::too_long)
    text = doom_message;
  else if (status == LUA_ERRMEM)
    text = (memory_where.empty() ? std::string() : std::string(memory_where.text) + ": ") +
           "not enough memory (a script may hold " + megabytes(cap) + ")";
  else if (status == LUA_ERRERR)
    text += " (the error could not be turned into a message)";
  text = one_line(outermost ? running + ": " + text : text);
  if (outermost) {
    core::log_error("script error: ", text);
    std::size_t start = 0;
    int lines = 0;
    while (start < traceback.size() && lines++ < 40) {
      std::size_t end = traceback.find('\n', start);
      if (end == std::string::npos) end = traceback.size();
      core::log_error("  ", one_line(traceback.substr(start, end - start)));
      start = end + 1;
    }
  }
  throw ScriptError(text);
}

void ScriptHost::Impl::check_no_procedure_unwound(int before) const {
  MG_ASSERT(procedures_running == before,
            "a Lua error unwound the C++ frame of a bound procedure (longjmp skips its "
            "destructors): inside a procedure make only Lua calls that cannot raise, or make "
            "them in a protected call");
}

std::vector<ScriptAny> ScriptHost::Impl::call_function(const ScriptFunction::Ref& f,
                                                       const std::vector<ScriptAny>& args) {
  if (!lua_checkstack(L, 8)) throw ScriptError("the script's stack is full");
  const StackTop restore(L);
  const int base = restore.top();
  lua_rawgeti(L, LUA_REGISTRYINDEX, f.ref);
  const Entry entry(*this, f.file, f.role);
  lua_pushcfunction(L, message_handler);  // base + 2
  lua_pushcfunction(L, call_with_arguments);
  lua_pushlightuserdata(L, const_cast<std::vector<ScriptAny>*>(&args));
  lua_pushvalue(L, base + 1);
  const int procedures_before = procedures_running;
  const int status = lua_pcall(L, 2, LUA_MULTRET, base + 2);
  check_no_procedure_unwound(procedures_before);
  if (status != LUA_OK) fail(status, entry.outermost());
  std::vector<ScriptAny> out;
  for (int i = base + 3; i <= lua_gettop(L); ++i) {
    switch (lua_type(L, i)) {
      case LUA_TNUMBER:
        out.emplace_back(lua_tonumber(L, i));
        break;
      case LUA_TBOOLEAN:
        out.emplace_back(lua_toboolean(L, i) != 0);
        break;
      case LUA_TSTRING: {
        std::size_t n = 0;
        const char* t = lua_tolstring(L, i, &n);
        out.emplace_back(std::string(t, n));
        break;
      }
      case LUA_TUSERDATA: {
        Handle* h = scripting::handle_at(L, i);
        ecs::Entity e = h ? handles.entity_of(*h) : nullptr;
        if (!e)
          throw ScriptError(f.file + " (" + f.role + "): returned something that is not an entity");
        out.emplace_back(std::move(e));
        break;
      }
      default:
        out.emplace_back(std::monostate{});
        break;
    }
  }
  return out;
}

void ScriptHost::Impl::run_chunk(std::string_view code, const std::string& chunk_name) {
  const StackTop restore(L);
  const Entry entry(*this, chunk_name.substr(1), "the body");  // without Lua's "@" or "="
  lua_pushcfunction(L, message_handler);
  const int handler = lua_gettop(L);
  int status = luaL_loadbufferx(L, code.data(), code.size(), chunk_name.c_str(), "t");
  const int procedures_before = procedures_running;
  if (status == LUA_OK) status = lua_pcall(L, 0, 0, handler);
  check_no_procedure_unwound(procedures_before);
  if (status != LUA_OK) fail(status, entry.outermost());
}

// ---- ScriptFunction ---------------------------------------------------------------------------

std::vector<ScriptAny> ScriptFunction::call(const std::vector<ScriptAny>& args) const {
  if (!ref_) throw ScriptError("no script function");
  const std::shared_ptr<lua_State> state = ref_->state.lock();
  if (!state) throw ScriptError("a script callback ran after its script state was closed");
  return impl_of(state.get())->call_function(*ref_, args);
}

double ScriptFunction::call_for_number(const std::vector<ScriptAny>& args) const {
  const std::vector<ScriptAny> results = call(args);
  const double* d = results.empty() ? nullptr : std::get_if<double>(&results[0]);
  if (!d || !std::isfinite(*d))
    throw ScriptError("a script callback returned something other than a finite number");
  return *d;
}

// ---- ScriptHost -------------------------------------------------------------------------------

ScriptHost::ScriptHost() : impl_(std::make_unique<Impl>()) {
  lua_State* L = scripting::open_sandbox(*impl_);
  // Every metatable a script could reach is protected: getmetatable gives its name only.
  scripting::open_handles(L);
  scripting::open_game_value(L);
}

ScriptHost::~ScriptHost() = default;

lua_State* ScriptHost::state() const {
  return impl_->L;
}

void ScriptHost::run_string(std::string_view code, const std::string& chunk_name) {
  impl_->run_chunk(code, "=" + chunk_name);
}

void ScriptHost::run_file(const std::string& path, const std::string& chunk_name) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw ScriptError(chunk_name + ": cannot open the script: " + ec.message());
  if (size > impl_->cap)
    throw ScriptError(chunk_name + ": the script is larger than " + megabytes(impl_->cap));
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(chunk_name + ": cannot open the script");
  std::string code(static_cast<std::size_t>(size), '\0');
  in.read(code.data(), static_cast<std::streamsize>(size));
  code.resize(static_cast<std::size_t>(in.gcount()));
  // As Lua's own file loader: a byte-order mark and a first line starting with '#' are
  // skipped (the line end stays, so that line numbers hold).
  std::size_t start = code.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (start < code.size() && code[start] == '#')
    while (start < code.size() && code[start] != '\n') ++start;
  impl_->run_chunk(std::string_view(code).substr(start), "@" + chunk_name);
}

void ScriptHost::begin_frame() {
  impl_->budget.begin_frame();
}

ScriptTimeSpent ScriptHost::time_spent() const {
  return impl_->budget.spent();
}

void ScriptHost::set_stop_request(std::function<bool()> stop_requested) {
  impl_->budget.set_stop_request(std::move(stop_requested));
}

// ---- files ------------------------------------------------------------------------------------

std::string script_full_name(const std::string& folder, const std::string& name) {
  return folder + "/scripts/" + name + ".lua";
}

void load_script(ScriptHost& host, const std::string& folder, const std::string& name) {
  host.run_file(script_full_name(folder, name), "scripts/" + name + ".lua");
}

bool maybe_load_script(ScriptHost& host, const std::string& folder, const std::string& name) {
  const std::string path = script_full_name(folder, name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  host.run_file(path, "scripts/" + name + ".lua");
  return true;
}

std::vector<std::string> lines_of_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("Cannot open file " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace game

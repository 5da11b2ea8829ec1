#include "core/misc.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <stdexcept>

#include "core/log.h"

namespace core {
namespace {
std::string& opener() {
  static std::string path = "/usr/bin/xdg-open";
  return path;
}
}  // namespace

void launch_url_set_opener(std::string path) {
  opener() = std::move(path);
}
const std::string& launch_url_opener() {
  return opener();
}

bool launch_url(std::string_view url) {
  if (url.find('\0') != std::string_view::npos)
    throw std::invalid_argument("launch-url: character 0 cannot be converted");
  return launch_url_exec(std::string(url).c_str());
}

bool launch_url_exec(const char* url) {
  // Everything the children need is prepared before fork: after it, only
  // async-signal-safe calls.
  const std::string program = opener();
  // The opener starts with the default handling of the signals the program ignores.
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  const pid_t child = ::fork();
  if (child < 0) {
    log_error("launch-url: fork failed");
    return false;
  }
  if (child == 0) {
    // The intermediate child starts the opener and leaves at once; the opener is then
    // adopted by init, which reaps it.
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      for (int sig : {SIGPIPE, SIGXFSZ}) ::sigaction(sig, &by_default, nullptr);
      ::execl(program.c_str(), "xdg-open", url, static_cast<char*>(nullptr));
      ::_exit(1);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    log_error("launch-url: fork failed");
    return false;
  }
  return true;
}

void fill_vector(void* dst, const char* src, std::size_t len) {
  if (len) std::memcpy(dst, src, len);
}

namespace {
std::set<std::string, std::less<>>& names() {
  static std::set<std::string, std::less<>> table{"launch-url"};
  return table;
}

bool delimiter(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '(' || c == ')' ||
         c == '"' || c == ';' || c == '\'' || c == '`' || c == ',';
}
}  // namespace

void function_define(std::string_view name) {
  names().emplace(name);
}

bool function_exists_p(std::string_view name) {
  std::size_t i = 0;
  while (i < name.size() &&
         (name[i] == ' ' || name[i] == '\t' || name[i] == '\n' || name[i] == '\r'))
    ++i;
  std::size_t j = i;
  while (j < name.size() && !delimiter(name[j])) ++j;
  const std::string_view token = name.substr(i, j - i);
  if (token.empty() || token == "#t" || token == "#f" || token[0] == '#') return false;
  // A number is not a symbol.
  char* end = nullptr;
  const std::string t(token);
  std::strtod(t.c_str(), &end);
  if (end && *end == '\0') return false;
  return names().find(token) != names().end();
}

}  // namespace core

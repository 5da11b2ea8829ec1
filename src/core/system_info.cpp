#include "core/system_info.h"

namespace core {

std::optional<double> app_width;
std::optional<double> app_height;
double now = 0.0;

std::string system_directory() { return "."; }
std::string system_appdirectory() { return "."; }
std::string system_pathseparator() { return "/"; }
std::string system_platform() { return "linux"; }

}  // namespace core

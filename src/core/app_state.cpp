/*
 * Defines the three globals; both sizes start out holding no value.
 */
#include "core/app_state.h"

namespace core {

std::optional<double> app_width;
std::optional<double> app_height;
double now = 0.0;

}  // namespace core

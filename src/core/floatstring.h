#pragma once
// Text of floats: the engine's standard float text (shortest round-trip digits, '.5', '3.',
// '1e10', '+nan.0') and the fixed-point forms built on it.  Pure functions, any thread, except
// double_to_choppedstring, whose answer points into one shared buffer (main thread only).
#include <string>

namespace core {

// The standard text of a float: '.5' for 0.5, '3.' for 3.0, '12.5', '.05', '4e-4', '1e10',
// '-0.', '+inf.0', '-inf.0', '+nan.0'.  Positional for 10^-3 <= |x| < 10^10.
std::string number_to_string(double x);

// x rounded half up to p decimals (p capped at 10): '0.5', '3', '-.5', '1.2e-4'.
std::string float_to_string(double x, int p);
// float_to_string with zeros appended up to p decimals: (2.0, 2) -> '2.00', (3.0, 0) -> '3.'.
std::string float_to_zeropaddedstring(double x, int p);
// The "%f" text of x cut, never rounded, after p characters (one more for a minus sign); a
// final '.' is dropped: (3.14159, 4) -> '3.14', (-3.14159, 2) -> '-3'.
std::string float_to_choppedstring(double x, int p);

// The buffer form of float_to_choppedstring: answers a 16-byte buffer shared by all calls,
// rewritten by the next call.  A cut position (n, plus 1 for a negative x) of 16 or more keeps
// the whole text (at most 15 characters); one below 1 gives the empty text.
const char* double_to_choppedstring(double x, int n);

}  // namespace core

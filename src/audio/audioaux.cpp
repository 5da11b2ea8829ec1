#include "audio/audioaux.h"

namespace audio {
namespace {
// What the native side answers on this platform.
int native_headphonepresent() {
  return 0;
}
double native_getvolume() {
  return 0.0;
}
}  // namespace

bool audioaux_headphonepresent() {
  return native_headphonepresent() == 1;
}
double audioaux_getvolume() {
  return native_getvolume();
}
void audioaux_setvolume(double) {}

}  // namespace audio

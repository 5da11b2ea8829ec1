#pragma once
// Platform questions about audio output.  This platform has no access to them: fixed
// answers, settings ignored.  Any thread; never fails.

namespace audio {

bool audioaux_headphonepresent();  // false here
double audioaux_getvolume();       // 0.0 here
void audioaux_setvolume(double vol);

}  // namespace audio

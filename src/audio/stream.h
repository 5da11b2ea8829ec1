#pragma once
// The output stream that plays the sound table: 2 channels of 16-bit samples at 44,100 Hz,
// 1,024 frames per buffer, mixed on PortAudio's thread.  Main thread only (but for the
// background opening, which runs alone until the next call here waits for it).  Failures are
// return values (-1 from init); nothing here throws.  This unit is the only PortAudio caller.
// Without any sound device (no card, no PCM that PortAudio would list), or with a sound
// configuration file that is not a regular file (a device such as /dev/zero that ALSA would
// read for ever), PortAudio is never initialised: one SYSTEM line says so, streams do not open
// and queries find no device.  A running output stream that ends by itself (the device failed)
// is said once in the log; play goes on unheard.

namespace audio {

// Process-wide values shared by the output stream, device selection and the duplex stream.
// pa_needs_init is 1 until Pa_Initialize has been called and again after every Pa_Terminate.
extern int pa_needs_init;
extern int pa_selected_output_device;  // -1: PortAudio's default output device
extern int pa_selected_input_device;   // -1: PortAudio's default input device

// Opens and starts the output stream over sound_table() on the selected (else the default)
// output device.  0 on success (also when the stream already runs), -1 on failure, after
// which PortAudio is terminated and the program stays silent.
int audiofile_native_init();
// The same on a thread of its own: PortAudio's start loads every sound library the system's
// configuration names, which can take a good part of a second.  Every other call of this unit
// (audiofile_native_init included) waits for it to finish first; the sound table takes sounds
// and plays meanwhile, heard once the stream runs.
void audiofile_native_init_in_background();
// Waits until a background opening has finished (at once when none runs, or when it was
// abandoned).
void wait_for_output_stream();

// The device the running output stream opened on, -1 when none runs.
int audiofile_stream_device();

// Stops and closes both streams, then terminates PortAudio; the next query or open
// initialises it again.  Call before tearing down anything the callbacks use.  A background
// opening that has not finished within 1 s (a device whose open never returns) is abandoned
// instead: one SYSTEM line, PortAudio is left to that thread for good (every later call here
// answers as without a device), and the process is asked to end without teardown
// (core::exit_without_teardown).
void audio_terminate();

}  // namespace audio

#pragma once
// Listing of the audio devices PortAudio reports, and selection of the devices the next
// stream opens on.  Main thread only.  Queries initialise PortAudio on first use; an index
// PortAudio does not know gives no value rather than a crash.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace audio {

struct DeviceEntry {
  int index = 0;
  std::string name;
  int max_inputs = 0;
  int max_outputs = 0;
  bool operator==(const DeviceEntry&) const = default;
};

// Pa_GetDeviceCount (negative when PortAudio reports an error).
int pa_devcount();
std::optional<std::string> pa_devinfo_name(int i);
std::optional<int> pa_devinfo_inputs(int i);
std::optional<int> pa_devinfo_outputs(int i);

// Select the device later streams open on; a stream already open is not affected.
void pa_idev_set(int i);
void pa_odev_set(int i);

// Channel assignments for a multichannel device; recorded only, no stream reads them.
// Indexes outside 0..15 are not written.
void pa_ochannel_set(int left, int right);
void pa_ichannel_set(int first, int second);
const std::array<int, 16>& pa_output_channel_map();
bool pa_output_channel_map_set_p();
std::array<int, 2> pa_input_channel_pair();
bool pa_input_channel_pair_set_p();

std::vector<DeviceEntry> pa_devlist();
std::vector<DeviceEntry> pa_devlist_outputs();
std::vector<DeviceEntry> pa_devlist_inputs();
bool pa_dev_exists_p(const std::string& name);
bool pa_odev_exists_p(const std::string& name);
bool pa_idev_exists_p(const std::string& name);

}  // namespace audio

/*
 * Lists PortAudio's devices and records the chosen devices and channels. The filtered lists and
 * the name checks all go through pa_devlist, which asks PortAudio again on each call, so nothing
 * is cached. The device setters write variables shared with the stream code, while the channel
 * choices stay in this namespace.
 */
#include "audio/devices.h"

#include <algorithm>

#include "audio/stream.h"

namespace audio {
namespace {
// Indexed by device channel; the value is 0 for left, 1 for right and -1 for unassigned.
std::array<int, 16> output_channel_map = [] {
  std::array<int, 16> m;
  m.fill(-1);
  return m;
}();
bool output_channel_map_set = false;
std::array<int, 2> input_channel_pair{0, 1};
bool input_channel_pair_set = false;

// Entries keep their PortAudio index, so a position in the filtered list is not a device number.
std::vector<DeviceEntry> filtered(bool (*keep)(const DeviceEntry&)) {
  std::vector<DeviceEntry> all = pa_devlist();
  std::erase_if(all, [keep](const DeviceEntry& e) { return !keep(e); });
  return all;
}

bool named(const std::vector<DeviceEntry>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const DeviceEntry& e) { return e.name == name; });
}
}  // namespace

void pa_idev_set(int i) {
  // The output may still be opening on its own thread; waiting first keeps the selection from
  // changing under it.
  wait_for_output_stream();
  pa_selected_input_device = i;
}
void pa_odev_set(int i) {
  wait_for_output_stream();
  pa_selected_output_device = i;
}

// Left 2 and right 3 give map[2] = 0 and map[3] = 1. If both are equal, right overwrites left.
void pa_ochannel_set(int left, int right) {
  output_channel_map.fill(-1);
  if (left >= 0 && left < 16) output_channel_map[left] = 0;
  if (right >= 0 && right < 16) output_channel_map[right] = 1;
  output_channel_map_set = true;
}

void pa_ichannel_set(int first, int second) {
  input_channel_pair = {first, second};
  input_channel_pair_set = true;
}

const std::array<int, 16>& pa_output_channel_map() {
  return output_channel_map;
}
bool pa_output_channel_map_set_p() {
  return output_channel_map_set;
}
std::array<int, 2> pa_input_channel_pair() {
  return input_channel_pair;
}
bool pa_input_channel_pair_set_p() {
  return input_channel_pair_set;
}

std::vector<DeviceEntry> pa_devlist() {
  std::vector<DeviceEntry> list;
  const int count = pa_devcount();
  // A negative count, PortAudio's error, skips the loop and gives an empty list.
  for (int i = 0; i < count; ++i) {
    auto name = pa_devinfo_name(i);
    if (!name) continue;
    list.push_back({i, *name, pa_devinfo_inputs(i).value_or(0), pa_devinfo_outputs(i).value_or(0)});
  }
  return list;
}

std::vector<DeviceEntry> pa_devlist_outputs() {
  return filtered([](const DeviceEntry& e) { return e.max_outputs > 0; });
}

std::vector<DeviceEntry> pa_devlist_inputs() {
  return filtered([](const DeviceEntry& e) { return e.max_inputs > 0; });
}

bool pa_dev_exists_p(const std::string& name) {
  return named(pa_devlist(), name);
}
bool pa_odev_exists_p(const std::string& name) {
  return named(pa_devlist_outputs(), name);
}
bool pa_idev_exists_p(const std::string& name) {
  return named(pa_devlist_inputs(), name);
}

}  // namespace audio

#include "support/alsa_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace testing_support {

void write_stereo_wav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);          // PCM
  u16(2);          // channels
  u32(44100);      // frames a second
  u32(44100 * 4);  // bytes a second
  u16(4);          // bytes a frame
  u16(16);         // bits a sample
  out.write("data", 4);
  u32(data);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(data));
}

struct AlsaHarness::Reader {
  int fifo = -1;
  std::FILE* capture = nullptr;
  double bytes_per_second = 0;
  std::atomic<bool> stop{false};
  std::thread thread;

  void run() {
    char buf[4096];
    while (!stop.load()) {
      pollfd p{fifo, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(fifo, buf, sizeof buf);
      if (n <= 0) continue;
      std::fwrite(buf, 1, static_cast<std::size_t>(n), capture);
      std::fflush(capture);
      std::this_thread::sleep_for(
          std::chrono::duration<double>(static_cast<double>(n) / bytes_per_second));
    }
  }
};

std::string AlsaHarness::default_config() {
  return R"(pcm.!default {
  type asym
  playback.pcm "morrowgast_sink"
  capture.pcm "morrowgast_source"
}
pcm.morrowgast_sink {
  type file
  slave.pcm "null"
  file "@DIR@/sink.fifo"
  format "raw"
}
pcm.morrowgast_source {
  type file
  slave.pcm "null"
  file "/dev/null"
  infile "@DIR@/input.raw"
  format "raw"
}
pcm.null {
  type null
}
)";
}

AlsaHarness::AlsaHarness() : AlsaHarness(Options{}) {}

AlsaHarness::AlsaHarness(Options options) : options_(std::move(options)) {
  std::string config = options_.pcm_config.empty() ? default_config() : options_.pcm_config;
  for (std::size_t at; (at = config.find("@DIR@")) != std::string::npos;)
    config.replace(at, 5, dir().string());
  // Only this file: the `file`, `null` and `asym` PCM types are built into alsa-lib, and
  // leaving out the system's plugin configurations (JACK, PulseAudio, OSS, …) keeps device
  // probing quiet, quick and limited to the PCMs defined here.
  const auto config_path = dir() / "asound.conf";
  std::ofstream(config_path) << config;
  write_input(nullptr, 0);

  // A closed pipe must not kill the test process.
  signal(SIGPIPE, SIG_IGN);
  const auto fifo_path = dir() / "sink.fifo";
  if (mkfifo(fifo_path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  reader_ = new Reader;
  reader_->bytes_per_second = options_.bytes_per_second;
  // Read and write ends both held here, so the plugin's open never blocks and the reader
  // never sees end-of-file between streams.
  reader_->fifo = open(fifo_path.c_str(), O_RDWR | O_NONBLOCK);
  reader_->capture = std::fopen(capture_path().c_str(), "wb");
  if (reader_->fifo < 0 || !reader_->capture) throw std::runtime_error("capture set-up failed");
  reader_->thread = std::thread([r = reader_] { r->run(); });

  if (const char* old = getenv("ALSA_CONFIG_PATH")) {
    had_config_path_ = true;
    saved_config_path_ = old;
  }
  setenv("ALSA_CONFIG_PATH", config_path.c_str(), 1);
  // PortAudio also tries JACK; never let that start a server.
  if (const char* old = getenv("JACK_NO_START_SERVER")) {
    had_jack_ = true;
    saved_jack_ = old;
  }
  setenv("JACK_NO_START_SERVER", "1", 1);
}

AlsaHarness::~AlsaHarness() {
  if (had_config_path_)
    setenv("ALSA_CONFIG_PATH", saved_config_path_.c_str(), 1);
  else
    unsetenv("ALSA_CONFIG_PATH");
  if (had_jack_)
    setenv("JACK_NO_START_SERVER", saved_jack_.c_str(), 1);
  else
    unsetenv("JACK_NO_START_SERVER");
  reader_->stop = true;
  reader_->thread.join();
  close(reader_->fifo);
  std::fclose(reader_->capture);
  delete reader_;
}

void AlsaHarness::write_input(const void* data, std::size_t bytes) const {
  std::ofstream out(input_path(), std::ios::binary | std::ios::trunc);
  if (bytes) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
}

std::size_t AlsaHarness::captured_bytes() const {
  std::error_code ec;
  const auto size = std::filesystem::file_size(capture_path(), ec);
  return ec ? 0 : static_cast<std::size_t>(size);
}

bool AlsaHarness::wait_for_bytes(std::size_t bytes, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (captured_bytes() < bytes) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::vector<char> AlsaHarness::captured_raw() const {
  // Up to the size seen now: the reader keeps appending, and a read that chases the end of
  // the file may never catch it when reading is slower than the stream (sanitizer builds).
  std::vector<char> raw(captured_bytes());
  std::ifstream in(capture_path(), std::ios::binary);
  in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
  raw.resize(static_cast<std::size_t>(in.gcount()));
  return raw;
}

}  // namespace testing_support

/*
 * Starts the engine on the first platform event and passes each nonzero event to the event loop
 * under one mutex. Exceptions from start-up and from deliveries both go to the log handler.
 */
#include "host/platform_event.h"

#include <pthread.h>

#include <cstdlib>
#include <exception>

#include "core/core_init.h"
#include "core/events.h"
#include "core/log.h"
#include "core/system_info.h"
#include "host/eventloop.h"

namespace host {
namespace {

std::function<void()>& application_startup() {
  static auto* startup = new std::function<void()>;
  return *startup;
}

int first_call = 1;
pthread_mutex_t delivery_mutex;

}  // namespace

void set_application_startup(std::function<void()> startup) {
  application_startup() = std::move(startup);
}

// The application's start-up comes last: eventloop_start clears the hooks and would wipe
// procedures registered earlier.
void runtime_start() {
  core::system_info_init();
  core::system_info_start();
  eventloop_start();
  core::core_init();
  if (application_startup()) application_startup()();
}

void runtime_stop() {
  core::runtime_stop();
}

}  // namespace host

extern "C" void platform_event(int type, int x, int y) {
  // This check runs before the mutex exists, so the first call must not overlap another.
  if (host::first_call) {
    try {
      host::runtime_start();
    } catch (...) {
      core::log_exception_handler(std::current_exception());
    }
    pthread_mutex_init(&host::delivery_mutex, nullptr);
    host::first_call = 0;
  }
  pthread_mutex_lock(&host::delivery_mutex);
  try {
    // Type 0 starts the engine without delivering anything.
    if (type != 0) c_event_entry(type, x, y);
  } catch (...) {
    core::log_exception_handler(std::current_exception());
  }
  if (type == core::EVENT_TERMINATE)
    core::force_terminate();  // the process ends holding the delivery mutex
  pthread_mutex_unlock(&host::delivery_mutex);
}

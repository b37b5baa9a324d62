/*
 * A thread steps the clock by 500 about every millisecond; declared last, it starts after the
 * members it uses.
 */
#include "running_clock.h"

#include <chrono>

namespace admin::testing {

RunningClock::RunningClock()
    : scoped_(clock_), mover_([this] {
          while (!stop_) {
              clock_.advance(500);
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
      }) {}

RunningClock::~RunningClock() {
    stop_ = true;
    mover_.join();
}

} // namespace admin::testing

// When the console shows the grid before a wait for input: at once when nothing is waiting,
// so keys pressed one at a time each get their screen; not while input is already waiting,
// so keys typed ahead get one screen, the one after the last of them; and never held back
// longer than LONGEST_HOLD, so a key held down on a slow link still shows its progress.
#pragma once

#include <chrono>

class PresentPacer {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds LONGEST_HOLD{100};

    // Whether to show the grid now, before a wait; `input_waiting`: the wait would end at
    // once. A true answer counts as shown.
    bool show_now(bool input_waiting, Clock::time_point now) {
        if (input_waiting && !holding_) {
            holding_ = true;
            held_since_ = now;
        }
        if (input_waiting && now - held_since_ < LONGEST_HOLD) return false;
        holding_ = false;
        return true;
    }
    // The grid was shown for another reason (before a slow step).
    void shown() { holding_ = false; }

  private:
    bool holding_ = false;  // a show was left out, at held_since_, and none came since
    Clock::time_point held_since_{};
};

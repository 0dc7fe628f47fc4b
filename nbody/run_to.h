// "Run to date": the present system integrated, forwards or backwards, to a
// moment, as fast as the steps go, without a picture between them.
#pragma once

#include <functional>
#include <string>

class nbSystem;

struct RunTo {
    enum class Status { Reached, Cancelled, NonFinite };
    Status status = Status::Reached;
    long steps = 0;
    std::string lost; // NonFinite: the first body without a finite state
};

// Steps `system` to the moment jd_clock (as the clock shows it, UTC) in
// steps of step_seconds (its sign is ignored: the direction is the
// target's), the last one shortened to land on the moment. `progress` is
// told the fraction done now and then (at most every PROGRESS_STEPS steps)
// and cancels by returning false; the system then stays where it got to.
RunTo run_to(nbSystem& system, double jd_clock, double step_seconds,
             const std::function<bool(double fraction)>& progress = {});

constexpr long PROGRESS_STEPS = 16;

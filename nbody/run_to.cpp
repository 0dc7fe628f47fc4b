#include "nbody/run_to.h"

#include <cmath>

#include "nbody/system.h"
#include "nbody/units.h"

RunTo run_to(nbSystem& system, double jd_clock, double step_seconds,
             const std::function<bool(double)>& progress) {
    RunTo out;
    const double target = system.time_of_clock(jd_clock);
    const double step = std::fabs(step_seconds);
    if (!std::isfinite(target) || !(step > 0)) {
        out.status = RunTo::Status::Cancelled;
        return out;
    }
    const double span = (target - system.time()) * SECONDS_PER_DAY;
    const double sense = span < 0 ? -1.0 : 1.0;
    // Whole steps while they fit, then the remainder: the clock counts the
    // whole ones from where they began, so the target is met to rounding.
    const long whole = static_cast<long>(std::floor(std::fabs(span) / step));
    for (long k = 0; k < whole; ++k) {
        const std::string lost = step_and_check(system, sense * step);
        ++out.steps;
        if (!lost.empty()) {
            out.status = RunTo::Status::NonFinite;
            out.lost = lost;
            return out;
        }
        if (progress && out.steps % PROGRESS_STEPS == 0 &&
            !progress(static_cast<double>(out.steps) / (whole + 1))) {
            out.status = RunTo::Status::Cancelled;
            return out;
        }
    }
    const double rest = (target - system.time()) * SECONDS_PER_DAY;
    // Below a millisecond the remainder is rounding, not time to cross.
    if (std::fabs(rest) > 1e-3) {
        const std::string lost = step_and_check(system, rest);
        ++out.steps;
        if (!lost.empty()) {
            out.status = RunTo::Status::NonFinite;
            out.lost = lost;
            return out;
        }
    }
    if (progress)
        progress(1.0);
    return out;
}

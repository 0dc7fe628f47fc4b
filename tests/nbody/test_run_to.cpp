// "Run to date": the present system carried to a moment, either way.
#include <gtest/gtest.h>

#include <memory>

#include "nbody/factory.h"
#include "nbody/run_to.h"
#include "nbody/system.h"
#include "nbody/units.h"

namespace {

const double JD_2021 = 2459215.5;

} // namespace

// It lands on the moment (the last step shortened), and backwards it gives
// the bits of the same steps taken one by one.
TEST(RunTo, LandsOnTheMomentEitherWayWithTheStepsOwnBits) {
    for (bool accurate : {false, true}) {
        nbFactory factory;
        factory.set_high_accuracy(accurate);
        nbSystem& s = *factory.create_solar_system(JD_2021);
        const RunTo ahead = run_to(s, JD_2021 + 10.3, 0.26 * SECONDS_PER_DAY);
        EXPECT_EQ(ahead.status, RunTo::Status::Reached);
        EXPECT_EQ(ahead.steps, 40) << "39 whole steps and the rest";
        EXPECT_NEAR(s.clock_time(), JD_2021 + 10.3, 1e-9) << accurate;

        nbFactory by_hand_factory;
        by_hand_factory.set_high_accuracy(accurate);
        nbSystem& by_hand = *by_hand_factory.create_solar_system(JD_2021);
        nbFactory run_factory;
        run_factory.set_high_accuracy(accurate);
        nbSystem& run = *run_factory.create_solar_system(JD_2021);
        for (int k = 0; k < 20; ++k)
            by_hand.step(-0.25 * SECONDS_PER_DAY);
        const RunTo back = run_to(run, JD_2021 - 5, 0.25 * SECONDS_PER_DAY);
        EXPECT_EQ(back.status, RunTo::Status::Reached);
        EXPECT_EQ(back.steps, 20);
        EXPECT_EQ(run.time(), by_hand.time());
        for (const auto& [name, body] : by_hand) {
            EXPECT_EQ(run.find(name)->position().x, body->position().x) << name;
            EXPECT_EQ(run.find(name)->velocity().z, body->velocity().z) << name;
        }
    }
}

// Cancelled, the system stays where it got to; a body that went non-finite
// stops the run and is named.
TEST(RunTo, StopsWhenCancelledOrWhenABodyIsLost) {
    nbFactory factory;
    nbSystem& s = *factory.create_solar_system(JD_2021);
    int asked = 0;
    const RunTo cancelled = run_to(s, JD_2021 + 100, SECONDS_PER_DAY, [&](double fraction) {
        EXPECT_GT(fraction, 0);
        EXPECT_LT(fraction, 1);
        return ++asked < 2;
    });
    EXPECT_EQ(cancelled.status, RunTo::Status::Cancelled);
    EXPECT_EQ(cancelled.steps, 2 * PROGRESS_STEPS);
    EXPECT_NEAR(s.clock_time(), JD_2021 + 2 * PROGRESS_STEPS, 1e-9);

    // A twin of the Earth on its very point.
    const nbBody* earth = s.find("Earth");
    s.add("Twin", std::make_unique<nbBody>("Twin", 6e24, 1, earth->position(), earth->velocity()));
    const RunTo lost = run_to(s, JD_2021 + 100, SECONDS_PER_DAY);
    EXPECT_EQ(lost.status, RunTo::Status::NonFinite);
    EXPECT_EQ(lost.steps, 1);
    EXPECT_FALSE(lost.lost.empty());
}

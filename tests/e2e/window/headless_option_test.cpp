// `Vantrell --headless` runs the same headless monitor as vantrell-headless.
#include <gtest/gtest.h>

#include "e2e/start_check.h"

namespace vantrell::e2e {
namespace {

TEST(E2eWindowProgram, HeadlessOptionPollsTheNineTasks) {
    checkStartPollsTheNineTasks({"Vantrell", "--headless"});
}

}  // namespace
}  // namespace vantrell::e2e

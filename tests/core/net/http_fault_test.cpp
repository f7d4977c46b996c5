/*
 * Checks describe, which words an HttpError by its kind using the caller's HttpFaultWords. Each
 * case starts from kWords, sets connectDetail, optionally clears the other word, and describes an
 * error whose own text is refused. A connect failure appends that text directly when connectDetail
 * is set. A status failure appends its number. An other failure falls back to the error's text
 * when the caller's other word is empty.
 */
#include "core/net/http_fault.h"

#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace vantrell::testing {
namespace {

// The status word ends in a space because the number is joined straight to it, so 503 gives
// "status 503".
const HttpFaultWords kWords{.connect = "no connection",
                            .connectDetail = false,
                            .timeout = "too slow",
                            .status = "status ",
                            .aborted = "stopped",
                            .tooLarge = "too long",
                            .other = "network"};

struct FaultCase {
    const char* what;
    HttpError::Kind kind;
    long status;
    bool connectDetail;
    bool ownOther;  // words.other set
    const char* expected;
};

class HttpFaultText : public ::testing::TestWithParam<FaultCase> {};

// Each kind of failure gets its caller's text; the error's own text is added only where the
// caller asks for it.
TEST_P(HttpFaultText, IsWordedByTheCaller) {
    const FaultCase& c = GetParam();
    HttpFaultWords words = kWords;
    words.connectDetail = c.connectDetail;
    if (!c.ownOther) words.other.clear();
    EXPECT_EQ(describe(HttpError(c.kind, "refused", c.status), words), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, HttpFaultText, ::testing::Values(
    FaultCase{"connect alone", HttpError::Kind::Connect, 0, false, true, "no connection"},
    FaultCase{"connect with the error's text", HttpError::Kind::Connect, 0, true, true, "no connectionrefused"},
    FaultCase{"time-out", HttpError::Kind::Timeout, 0, false, true, "too slow"},
    FaultCase{"status with its number", HttpError::Kind::Status, 503, false, true, "status 503"},
    FaultCase{"aborted", HttpError::Kind::Aborted, 0, false, true, "stopped"},
    FaultCase{"answer too large", HttpError::Kind::TooLarge, 0, false, true, "too long"},
    FaultCase{"other in the caller's words", HttpError::Kind::Other, 0, false, true, "network"},
    FaultCase{"other as the error's text", HttpError::Kind::Other, 0, false, false, "refused"}),
    NameByWhat());
// clang-format on

}  // namespace
}  // namespace vantrell::testing

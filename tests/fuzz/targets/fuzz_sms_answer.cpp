#include <string>
#include <string_view>

#include "core/alerts/sms_gateway.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace vantrell::fuzz {

int runSmsAnswer(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const std::string fault = smsAnswerFault(answer);
    const bool success = answer.find("<response><error>0</error><message></message></response>") !=
                         std::string_view::npos;
    FUZZ_CHECK(fault.empty() == success);
    if (success) return 0;
    // The log names at most the gateway's error number, never other bytes of the answer,
    // which may echo the request with its password.
    const std::string_view kNoMark = "短信网关应答无成功标记";
    const std::string_view kError = "短信网关返回错误 ";
    if (fault == kNoMark) return 0;
    FUZZ_CHECK(fault.starts_with(kError));
    const std::string_view code = std::string_view(fault).substr(kError.size());
    FUZZ_CHECK(!code.empty() && code.size() <= 12);
    FUZZ_CHECK(code.find_first_not_of("0123456789-") == std::string_view::npos);
    return 0;
}

}  // namespace vantrell::fuzz

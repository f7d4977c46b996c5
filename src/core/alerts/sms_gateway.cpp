#include "core/alerts/sms_gateway.h"

#include <cstddef>

#include "core/alerts/url_encode.h"
#include "core/base/logger.h"
#include "core/net/http_client.h"
#include "core/net/http_fault.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {
namespace {

constexpr std::string_view kSuccess = "<response><error>0</error><message></message></response>";

std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The phone numbers go into the query as they are; anything but the comma between two numbers
// that could change the query (such as "&") is percent-encoded, so a stray character in the
// setting cannot add parameters. Digits and commas are unchanged.
std::string phoneParam(std::string_view phone) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const auto comma = phone.find(',', start);
        out +=
            urlEncode(phone.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        out += ',';
        start = comma + 1;
    }
    return out;
}

// The gateway's error number from "<error>N</error>", empty when the answer has none. Only
// this number goes to the log: the rest of the answer may echo the request.
std::string gatewayError(std::string_view answer) {
    const auto b = answer.find("<error>");
    if (b == std::string_view::npos) return {};
    const auto e = answer.find("</error>", b);
    if (e == std::string_view::npos) return {};
    const auto v = answer.substr(b + 7, e - b - 7);
    if (v.empty() || v.size() > 12) return {};
    for (const char c : v)
        if (!(c >= '0' && c <= '9') && c != '-') return {};
    return std::string(v);
}

// The gateway's failures as the log and the SMS record word them.
const HttpFaultWords kGatewayFaults{.connect = "无法连接短信网关",
                                    .connectDetail = false,
                                    .timeout = "短信网关超时",
                                    .status = "短信网关返回 HTTP ",
                                    .aborted = "发送被中止",
                                    .tooLarge = "短信网关应答过长",
                                    .other = "网络错误"};

}  // namespace

std::string smsAnswerFault(std::string_view answer) {
    if (answer.find(kSuccess) != std::string_view::npos) return {};
    const std::string code = gatewayError(answer);
    return code.empty() ? "短信网关应答无成功标记" : "短信网关返回错误 " + code;
}

SmsGateway::SmsGateway(SettingsStore& settings, Logger& logger, Timeouts timeouts)
    : settings_(settings), logger_(logger), timeouts_(timeouts) {}

SmsGateway::SmsGateway(SettingsStore& settings, Logger& logger)
    : SmsGateway(settings, logger, Timeouts{}) {}

void SmsGateway::setPhone(std::string phone) { settings_.setPhoneSetting(std::move(phone)); }

void SmsGateway::setSignature(std::string signature) {
    settings_.setSmsSignature(std::move(signature));
}

std::string SmsGateway::phone() const { return settings_.phoneSetting(); }

std::string SmsGateway::signature() const { return settings_.smsSignature(); }

bool SmsGateway::send(const std::string& text) { return sendTo(phone(), text); }

bool SmsGateway::sendTo(const std::string& phone, const std::string& text) {
    const std::string signature = this->signature();
    // The test is on the whole setting: one number is 11 characters, two are 23.
    if (utf8Length(phone) < 11) return record("未设置手机号码");

    try {
        HttpRequest request;
        request.url =
            "http://" + settings_.get(setting::kSmsHost) +
            "/sdkproxy/sendsms.action?cdkey=" + urlEncode(settings_.get(setting::kSmsAccountKey)) +
            "&password=" + urlEncode(settings_.get(setting::kSmsPassword)) +
            "&phone=" + phoneParam(phone) + "&message=" + urlEncode(text + signature);
        request.headers = {"Connection: Close"};
        request.timeouts = timeouts_.withTotalAtMost(kMaxSendTime);
        request.maxBodyBytes = kMaxAnswerBytes;
        request.abort = &abort_;
        request.followRedirects = true;
        const std::string fault = smsAnswerFault(httpRequest(request).body);
        if (fault.empty()) return record({});
        logger_.log("短信发送失败: " + fault);
        return record(fault);
    } catch (const HttpError& e) {
        const std::string fault = describe(e, kGatewayFaults);
        logger_.log("短信发送失败: " + fault);
        return record(fault);
    } catch (const std::exception&) {
        logger_.log("短信发送失败: 内部错误");
        return record("内部错误");
    }
}

bool SmsGateway::record(std::string reason) {
    const bool sent = reason.empty();
    std::lock_guard lock(failureMutex_);
    lastFailure_ = std::move(reason);
    return sent;
}

std::string SmsGateway::lastFailure() const {
    std::lock_guard lock(failureMutex_);
    return lastFailure_;
}

}  // namespace vantrell

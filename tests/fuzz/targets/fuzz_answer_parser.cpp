#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/base/text_codec.h"
#include "core/collect/answer_parser.h"
#include "core/monitor/monitor_env.h"
#include "core/monitor/processors/processor_table.h"
#include "core/monitor/result_handler.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "temp_dir.h"

namespace vantrell::fuzz {
namespace {

constexpr int kTasks[] = {0, 1, 5, 6, 10, 20, 22, 23, 30};
constexpr std::size_t kTaskCount = sizeof kTasks / sizeof kTasks[0];
// The model starts afresh after this many answers, so lists do not grow without bound.
constexpr int kAnswersPerModel = 32;

class NullSound : public SoundPlayer {
  public:
    void play(const std::string&) override {}
};
class NullSms : public SmsSender {
  public:
    bool send(const std::string&) override { return true; }
};
class NullLogger : public Logger {
  public:
    void log(const std::string&) override {}
};
class FixedIpLookup : public IpLookup {
  public:
    std::string getIpAddress(const std::string& ip) override {
        if (ip.size() > 3 && ip.front() == '9') throw std::runtime_error("Socket Error # 10060");
        return ip.empty() ? "局域网" : "山东省泰安市";
    }
};

// The main thread's side: the model, fakes for the outside world and the dispatch table of
// the monitor's runtime.
struct Rig {
    SettingsStore settings{processTempDir() / "answer_parser_config.ini"};
    MonitorModel model;
    NullSound sound;
    NullSms sms;
    NullLogger logger;
    FixedIpLookup ip;
    MonitorEnv env{model, settings, sound, sms, logger, ip};
    ResultHandler handler{logger};
    int answers = 0;

    Rig() { registerProcessors(handler, env); }

    void handle(TaskResult result) {
        if (++answers % kAnswersPerModel == 0) model = MonitorModel();
        handler.handle(std::move(result));
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

ParseContext context() {
    ParseContext ctx;
    ctx.online = std::make_shared<const std::unordered_set<std::string>>(
        std::unordered_set<std::string>{"100001", "100002", "100003"});
    ctx.largeFundsLevel = "20";
    return ctx;
}

// The funds page parsed from its GB18030 bytes gives what its decoded text gives: the same
// rows and the same totals, bit for bit, or a failure as well.
void checkBytesParse(int task, std::string_view raw, const std::optional<TaskResult>& answer,
                     const ParseContext& ctx) {
    if (!parsesGb18030(task, raw)) return;
    std::optional<TaskResult> fromBytes;
    try {
        fromBytes = parseGb18030Answer(task, raw, ctx);
    } catch (const std::exception&) {
        FUZZ_CHECK(!answer);
        return;
    }
    FUZZ_CHECK(answer && fromBytes);
    const auto& a = std::get<CustomerFundsResult>(*answer);
    const auto& b = std::get<CustomerFundsResult>(*fromBytes);
    FUZZ_CHECK(a.rows == b.rows);
    FUZZ_CHECK(a.totals.size() == b.totals.size());
    FUZZ_CHECK(a.totals.empty() || std::memcmp(a.totals.data(), b.totals.data(),
                                               a.totals.size() * sizeof(double)) == 0);
}

}  // namespace

int runAnswerParser(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int task = kTasks[(data[0] & 0x7f) % kTaskCount];
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string page =
        (data[0] & 0x80) ? decodeAnswer(raw, AnswerEncoding::Gb18030) : std::string(raw);
    static const ParseContext ctx = context();
    std::optional<TaskResult> answer;
    try {
        answer = parseAnswer(task, page, ctx);
    } catch (const std::exception&) {
        answer.reset();  // a failed poll
    }
    if (data[0] & 0x80) checkBytesParse(task, raw, answer, ctx);
    if (!answer) return 0;
    // Every catalogue task delivers its own type.
    FUZZ_CHECK(!std::holds_alternative<std::monostate>(*answer));
    rig().handle(std::move(*answer));
    return 0;
}

}  // namespace vantrell::fuzz

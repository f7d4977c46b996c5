#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/base/text_codec.h"
#include "core/collect/answer_parser.h"
#include "core/monitor/monitor_env.h"
#include "core/monitor/processors/processors.h"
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

    Rig() {
        handler.on(0, [this](PollRecord& r) { processOnline(env, *r.jsonarr); });
        handler.on(1, [this](PollRecord& r) { processPositionSummary(env, *r.jsonarr); });
        handler.on(5, [this](PollRecord& r) { showExposure(env, r.arrdata); });
        handler.on(6, [this](PollRecord& r) { processPositionDetails(env, *r.jsonarr); });
        handler.on(10, [this](PollRecord& r) { processCustomerFunds(env, r); });
        handler.on(20, [this](PollRecord& r) { processAccounts(env, r.arrdata); });
        handler.on(22, [this](PollRecord& r) { showQuote(env, r.arrdata); });
        handler.on(23, [this](PollRecord& r) { processTransfers(env, r); });
        handler.on(30, [this](PollRecord& r) { processMonthHistory(env, r.arrdata); });
    }

    void handle(int task, std::unique_ptr<PollRecord> record) {
        if (++answers % kAnswersPerModel == 0) model = MonitorModel();
        handler.handle(task, std::move(record));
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
    ctx.dazijinedu = "20";
    return ctx;
}

}  // namespace

int runAnswerParser(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int task = kTasks[(data[0] & 0x7f) % kTaskCount];
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string con =
        (data[0] & 0x80) ? decodeAnswer(raw, AnswerEncoding::Gb18030) : std::string(raw);
    static const ParseContext ctx = context();
    std::optional<ParsedAnswer> answer;
    try {
        answer = parseAnswer(task, con, ctx);
    } catch (const std::exception&) {
        return 0;  // a failed poll
    }
    if (!answer) return 0;
    FUZZ_CHECK(answer->record != nullptr);
    if (task == 0 || task == 1 || task == 6) FUZZ_CHECK(answer->record->jsonarr != nullptr);
    rig().handle(task, std::move(answer->record));
    return 0;
}

}  // namespace vantrell::fuzz

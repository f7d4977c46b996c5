#include "core/runtime/headless.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>

#include "core/alerts/sms_gateway.h"
#include "core/base/atomic_file.h"
#include "core/collect/main_thread_queue.h"
#include "core/collect/queue_logger.h"
#include "core/net/ip_location.h"
#include "core/runtime/monitor_runtime.h"
#include "core/runtime/snapshot.h"
#include "core/settings/settings_loader.h"
#include "core/settings/store_settings_sink.h"

namespace vantrell {
namespace {

std::atomic<bool> stopRequested{false};

// Test hook: VANTRELL_TEST_TIMEOUT_MS shortens every network time-out so that fault tests
// finish fast. The product keeps its 30-second time-outs.
long networkTimeoutMs() {
    const char* v = std::getenv("VANTRELL_TEST_TIMEOUT_MS");
    if (!v || !*v) return 30000;
    const long ms = std::strtol(v, nullptr, 10);
    return ms > 0 ? ms : 30000;
}

void onSignal(int) { stopRequested = true; }

struct Options {
    std::string cookieFile;
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> snapshot;
    std::optional<double> runFor;
};

Options parseArgs(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--headless") continue;
        if (a == "--cookie-file")
            o.cookieFile = value();
        else if (a == "--config")
            o.config = value();
        else if (a == "--snapshot")
            o.snapshot = value();
        else if (a == "--run-for")
            o.runFor = std::stod(value());
        else
            throw std::invalid_argument("unknown option " + a);
    }
    if (o.cookieFile.empty()) throw std::invalid_argument("--cookie-file is required");
    return o;
}

std::string readCookie(const std::string& file) {
    std::ostringstream s;
    if (file == "-") {
        s << std::cin.rdbuf();
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + file);
        s << in.rdbuf();
    }
    std::string c = s.str();
    while (!c.empty() && (c.back() == '\n' || c.back() == '\r' || c.back() == ' ')) c.pop_back();
    return c;
}

// Sounds of the headless mode: every sound started is recorded by its file name, when a
// snapshot is kept (the record only feeds the snapshot and would otherwise grow all day).
class RecordedSound : public SoundPlayer {
  public:
    RecordedSound(ActivityRecord& activity, bool keep) : activity_(activity), keep_(keep) {}
    void play(const std::string& name) override {
        if (!keep_) return;
        const auto slash = name.find_last_of("/\\");
        std::lock_guard lock(mutex_);
        activity_.sounds.push_back(slash == std::string::npos ? name : name.substr(slash + 1));
    }

  private:
    ActivityRecord& activity_;
    const bool keep_;
    std::mutex mutex_;
};

// SMS of the headless mode: sent through the gateway, and recorded when the gateway took it.
class RecordedSms : public SmsSender {
  public:
    RecordedSms(SmsSender& channel, ActivityRecord& activity, bool keep)
        : channel_(channel), activity_(activity), keep_(keep) {}
    bool send(const std::string& text) override {
        const bool ok = channel_.send(text);
        if (ok && keep_) activity_.sms.push_back(text);
        return ok;
    }
    void abortTransfers() override { channel_.abortTransfers(); }

  private:
    SmsSender& channel_;
    ActivityRecord& activity_;
    const bool keep_;
};

}  // namespace

bool wantsHeadless(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--headless") return true;
    return false;
}

int runHeadless(const std::vector<std::string>& args, const std::filesystem::path& exeDir) {
    Options opt;
    std::string cookie;
    try {
        opt = parseArgs(args);
        cookie = readCookie(opt.cookieFile);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n"
                  << "usage: Vantrell --headless --cookie-file PATH [--config FILE] "
                     "[--snapshot PATH] [--run-for SECONDS]\n";
        return 64;
    }
    if (!MonitorRuntime::hasSession(cookie)) {
        std::cerr << "请先登录" << std::endl;
        return 2;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    SettingsStore settings(opt.config.value_or(exeDir / "config.ini"));
    MainThreadQueue queue;
    ActivityRecord activity;
    const bool keepActivity = opt.snapshot.has_value();
    QueueLogger logger(queue, [&](const std::string& line) {
        std::cout << line << std::endl;
        if (keepActivity) activity.log.push_back(line);
    });
    try {
        StoreSettingsSink sink(settings, logger);
        SettingsLoader(settings).load(sink);
    } catch (const std::exception& e) {
        logger.log(e.what());
    }

    MonitorModel model;
    RecordedSound sound(activity, keepActivity);
    const long timeoutMs = networkTimeoutMs();
    SmsGateway gateway(settings, logger, SmsGateway::Timeouts{timeoutMs, timeoutMs});
    RecordedSms sms(gateway, activity, keepActivity);
    IpLocationService ip(settings, IpLocationService::Options{timeoutMs, timeoutMs, 10000});
    MonitorRuntime runtime(MonitorEnv{model, settings, sound, sms, logger, ip}, queue,
                           CollectEngine::Options{timeoutMs, timeoutMs});

    auto writeSnapshot = [&] {
        if (!opt.snapshot) return;
        try {
            writeFileAtomically(*opt.snapshot, snapshotJson(model, activity));
        } catch (const std::exception& e) {
            std::cerr << e.what() << std::endl;
        }
    };
    runtime.setAfterResult(writeSnapshot);
    runtime.setLoginUrl(settings.get("loginurl"));

    int status = 0;
    logger.log("启动开始...");
    runtime.start(cookie, [&] {
        status = 1;
        stopRequested = true;
    });
    writeSnapshot();

    const auto end = opt.runFor
                         ? std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(static_cast<long long>(*opt.runFor * 1000))
                         : std::chrono::steady_clock::time_point::max();
    while (!stopRequested && std::chrono::steady_clock::now() < end)
        queue.waitAndRunPending(std::chrono::milliseconds(50));

    if (!runtime.shutdown(std::chrono::seconds(3)))
        std::cerr << "a worker did not end within 3 s of the close" << std::endl;
    queue.runPending();
    writeSnapshot();
    return status;
}

}  // namespace vantrell

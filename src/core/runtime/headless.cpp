#include "core/runtime/headless.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>

#include "core/alerts/sms_gateway.h"
#include "core/alerts/sound_path.h"
#include "core/base/clock.h"
#include "core/base/single_instance.h"
#include "core/collect/main_thread_queue.h"
#include "core/collect/queue_logger.h"
#include "core/monitor/large_funds_captions.h"
#include "core/net/ip_location.h"
#include "core/runtime/alarm_outputs.h"
#include "core/runtime/console_host.h"
#include "core/runtime/cookie_file_watch.h"
#include "core/runtime/health_feed.h"
#include "core/runtime/ip_place_sharing.h"
#include "core/runtime/journal_folder.h"
#include "core/runtime/monitor_runtime.h"
#include "core/runtime/snapshot.h"
#include "core/runtime/snapshot_file.h"
#include "core/runtime/start_retry.h"
#include "core/runtime/stop_signals.h"
#include "core/settings/config_location.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_loader.h"
#include "core/settings/store_settings_sink.h"

namespace vantrell {
namespace {

// Test hook: VANTRELL_TEST_TIMEOUT_MS shortens every network time-out so that fault tests
// finish fast. The product keeps its 30-second time-outs.
Timeouts networkTimeouts() {
    const char* v = std::getenv("VANTRELL_TEST_TIMEOUT_MS");
    if (!v || !*v) return {};
    const long ms = std::strtol(v, nullptr, 10);
    return ms > 0 ? Timeouts::both(std::chrono::milliseconds(ms)) : Timeouts{};
}

// Test hook: VANTRELL_TEST_NOW="yyyy-mm-dd hh:nn:ss" starts the monitor's clock there, running
// on, so that a case stands inside or outside the trading hours whatever today is.
class TestClock {
  public:
    TestClock() {
        const char* v = std::getenv("VANTRELL_TEST_NOW");
        if (!v || !*v) return;
        if (const auto start = parseDateTime(v)) {
            clock_.emplace(*start);
            Clock::setInstance(&*clock_);
        }
    }
    ~TestClock() {
        if (clock_) Clock::setInstance(nullptr);
    }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

  private:
    std::optional<RunningClock> clock_;
};

// Sounds of the headless mode: every sound started is recorded by its file name, when a
// snapshot is kept (the record only feeds the snapshot and would otherwise grow all day). A sound
// whose file is missing beside the program is logged, once per file.
class RecordedSound : public SoundPlayer {
  public:
    RecordedSound(ActivityRecord& activity, bool keep, std::filesystem::path exeDir, Logger& logger)
        : activity_(activity), keep_(keep), exeDir_(std::move(exeDir)), logger_(logger) {}
    void play(const std::string& name) override {
        const std::string file = soundFileName(name);
        std::lock_guard lock(mutex_);
        if (keep_) activity_.addSound(file);
        if (missing_.count(file)) return;
        const auto path = soundFilePath(exeDir_, file);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return;
        missing_.insert(file);
        logger_.log("找不到声音文件:" + path.string());
    }

  private:
    ActivityRecord& activity_;
    const bool keep_;
    const std::filesystem::path exeDir_;
    Logger& logger_;
    std::set<std::string> missing_;
    std::mutex mutex_;
};

// SMS of the headless mode: sent through the gateway, and recorded when the gateway took it.
class RecordedSms : public SmsSender {
  public:
    RecordedSms(SmsSender& channel, ActivityRecord& activity, bool keep)
        : channel_(channel), activity_(activity), keep_(keep) {}
    bool send(const std::string& text) override {
        const bool ok = channel_.send(text);
        if (ok && keep_) activity_.addSms(text);
        return ok;
    }
    void abortTransfers() override { channel_.abortTransfers(); }
    std::string lastFailure() const override { return channel_.lastFailure(); }

  private:
    SmsSender& channel_;
    ActivityRecord& activity_;
    const bool keep_;
};

}  // namespace

int runHeadless(const HeadlessOptions& opt, const std::filesystem::path& exeDir) {
    std::string cookie = opt.cookie;
    if (!MonitorRuntime::hasSession(cookie)) {
        std::cerr << "请先登录" << std::endl;
        return 2;
    }
    // A config.ini named on the command line keeps its journal beside it.
    const ConfigLocation location =
        opt.config ? ConfigLocation{*opt.config, opt.config->parent_path(), true}
                   : chooseConfigLocation(exeDir);
    const auto& configFile = location.configFile;
    // Two monitors on one config.ini would overwrite each other's writes.
    SingleInstance instance(configFile);
    if (instance.alreadyRunning()) {
        std::cerr << "只能运行一个程序" << std::endl;
        return 3;
    }
    StopSignals signals;
    const TestClock testClock;

    SettingsStore settings(configFile);
    MainThreadQueue queue;
    // Lines from other threads wait in a queue of their own: the close of the workers' queue
    // must not drop them, least of all the journal's last line.
    MainThreadQueue lines;
    ActivityRecord activity;
    // The snapshot's sounds, SMS and log lines are kept for the snapshot file and the console.
    const bool keepActivity = opt.snapshot.has_value() || consoleAsked(settings);
    QueueLogger logger(lines, [&](const std::string& line) {
        // Standard output may be gone (its reader ended): the line still reaches the snapshot.
        std::cout << line << std::endl;
        if (keepActivity) activity.addLogLine(line);
    });
    MonitorModel model;
    if (!opt.config) logger.log("配置文件:" + configFile.string());
    if (!location.notice.empty()) logger.log(location.notice);
    try {
        StoreSettingsSink sink(settings, logger, [&model](const std::string& level) {
            showLargeFundsLevel(model, level);
        });
        SettingsLoader(settings).load(sink);
    } catch (const std::exception& e) {
        logger.log(e.what());
    }

    const Timeouts timeouts = networkTimeouts();
    AlarmOutputs outputs(settings, logger, model, {opt.journal, headlessJournalFolder(location)},
                         timeouts);

    RecordedSound sound(activity, keepActivity, exeDir, logger);
    SmsGateway gateway(settings, logger, timeouts);
    RecordedSms sms(gateway, activity, keepActivity);
    IpLocationService ip(settings, IpLocationService::Options{timeouts});
    shareIpPlaces(ip, outputs);
    MonitorRuntime runtime(
        MonitorEnv{model, settings, sound, sms, logger, ip, outputs.alarms(), outputs.silences()},
        queue, timeouts);
    const HealthFeed healthFeed(outputs, runtime.healthWatch());
    // A signal ends the transfers that hold the main loop at once, not at their time-out.
    const auto abortOnStop = signals.whenStopped([&runtime] { runtime.abortTransfers(); });

    ConsoleHost console(settings, {opt.journal, headlessJournalFolder(location)}, logger);
    std::optional<SnapshotFile> snapshotFile;
    if (opt.snapshot)
        snapshotFile.emplace(*opt.snapshot,
                             [](const std::string& line) { std::cerr << line << std::endl; });
    auto writeSnapshot = [&] {
        if (!snapshotFile && !console.serving()) return;
        std::string json = snapshotJson(model, activity, runtime.health().sessionExpired());
        if (snapshotFile) snapshotFile->write(json);
        if (console.serving()) console.publishSnapshot(std::move(json));
    };
    SnapshotWriter snapshot(writeSnapshot);
    runtime.setAfterResult([&] { snapshot.changed(); });
    // The escalation's SMS are listed with the alarms' SMS, taken in on the main thread.
    if (keepActivity)
        outputs.onEscalationSms([&lines, &activity, &snapshot](const std::string& text) {
            lines.post([&activity, &snapshot, text] {
                activity.addSms(text);
                snapshot.changed();
            });
        });
    runtime.setLoginUrl(settings.get(setting::kLoginUrl));

    // A failed start (the back office or the network not reachable yet) is tried again.
    StartRetry retry;
    const std::function<void()> startFailed = [&] {
        retry.failed(logger, std::chrono::steady_clock::now());
    };
    logger.log("启动开始...");
    runtime.start(cookie, startFailed);
    snapshot.flush();
    // A replaced cookie file brings a new session to a monitor whose session expired.
    std::optional<CookieFileWatch> cookieWatch;
    if (opt.cookieFile) cookieWatch.emplace(*opt.cookieFile, cookie, logger);
    bool stale = false;

    const auto end = opt.runFor
                         ? std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(static_cast<long long>(*opt.runFor * 1000))
                         : std::chrono::steady_clock::time_point::max();
    // Why the monitor stops, for the group chats.
    std::string stopReason = "运行时间已到";
    int status = 0;
    try {
        while (std::chrono::steady_clock::now() < end) {
            if (signals.requested()) {
                stopReason = "收到停止信号";
                break;
            }
            queue.waitAndRunPending(std::chrono::milliseconds(50));
            lines.runPending();
            if (retry.due(std::chrono::steady_clock::now())) {
                logger.log("启动开始...");
                runtime.retryStart(cookie, startFailed);
            }
            if (cookieWatch) {
                if (auto fresh = cookieWatch->check(std::chrono::steady_clock::now())) {
                    // Without running workers the next start try takes it.
                    cookie = std::move(*fresh);
                    runtime.renewSession(cookie);
                }
            }
            if (runtime.health().sessionExpired() != stale) {
                stale = !stale;
                snapshot.changed();
            }
            snapshot.tick();
            if (runtime.engine().running()) outputs.tickSampler();
            runtime.checkHealth();
        }
    } catch (const std::exception& e) {
        logger.log(std::string("监控出错:") + e.what());
        stopReason = e.what();
        status = 1;
    }

    if (!runtime.shutdown(std::chrono::seconds(3)))
        std::cerr << "a worker did not end within 3 s of the close" << std::endl;
    outputs.announceStop(stopReason, std::chrono::seconds(3));
    // The journal's count of the alarms it could not write reaches the output and the snapshot.
    outputs.close();
    lines.runPending();
    // The last lines are news for the snapshot, though no result came after them.
    snapshot.changed();
    snapshot.flush();
    return status;
}

}  // namespace vantrell

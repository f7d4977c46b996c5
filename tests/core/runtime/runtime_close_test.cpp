/*
 * Checks that closing the monitor runtime cuts short an SMS send and an IP lookup that are blocked
 * on a loopback server whose handlers send nothing until the test releases them. Both clients get
 * a sixty-second time-out, so only the runtime's shutdown can end them within the two seconds the
 * test allows. The test waits until both requests have reached the server before it closes the
 * runtime, then checks each call's outcome and the closing flag.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/alerts/sms_gateway.h"
#include "core/collect/main_thread_queue.h"
#include "core/monitor/monitor_model.h"
#include "core/net/http_client.h"
#include "core/net/ip_location.h"
#include "core/runtime/monitor_runtime.h"
#include "support/doubles.h"
#include "support/loopback_server.h"
#include "support/recording_logger.h"
#include "support/recording_sound_player.h"

namespace vantrell {
namespace {

using namespace std::chrono_literals;

// The monitor's close ends an SMS send and an IP lookup waiting on servers that never answer,
// and raises the flag the update check watches.
TEST(MonitorRuntimeClose, EndsSmsSendsAndIpLookupsInFlight) {
    std::atomic<bool> released{false};
    std::atomic<int> requests{0};
    testing::LoopbackServer server;
    // Each handler counts its request and then holds the chunked response open, polling `released`
    // every 5 ms, so the client keeps waiting on the body; returning false afterwards ends the
    // stream.
    const auto hang = [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink&) {
            while (!released) std::this_thread::sleep_for(5ms);
            return false;
        });
    };
    server.server().Get("/sdkproxy/sendsms.action", hang);
    server.server().Get("/api.php", hang);
    server.start();

    testing::TempSettings settings;
    settings.store().set("smshost", server.hostPort());
    settings.store().set("iphost", server.hostPort());
    settings.store().setPhoneSetting("13800138000");
    testing::RecordingLogger logger;
    SmsGateway sms(settings.store(), logger, Timeouts::both(std::chrono::seconds(60)));
    IpLocationService ip(settings.store(), IpLocationService::Options{Timeouts::both(60s), 100});
    MonitorModel model;
    testing::RecordingSoundPlayer sound;
    MainThreadQueue queue;
    MonitorRuntime runtime(MonitorEnv{model, settings.store(), sound, sms, logger, ip}, queue);

    std::atomic<int> ended{0};
    // Both start true, so only a send or a lookup that really returns false or throws after the
    // close can clear them.
    bool sent = true;
    bool looked = true;
    std::thread sender([&] {
        sent = sms.send("x");
        ++ended;
    });
    std::thread asker([&] {
        try {
            ip.getIpAddress("1.2.3.4");
        } catch (const HttpError&) {
            looked = false;
        }
        ++ended;
    });
    while (requests < 2) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(runtime.closingFlag()->load());

    const auto closed = std::chrono::steady_clock::now();
    EXPECT_TRUE(runtime.shutdown(2s));
    sender.join();
    asker.join();
    // Far below the minute of the time-outs: the close did it.
    EXPECT_LT(std::chrono::steady_clock::now() - closed, 2s);
    EXPECT_FALSE(sent);
    EXPECT_FALSE(looked);
    EXPECT_TRUE(runtime.closingFlag()->load());
    // Lets the content providers leave their polling loops, so the server's handler threads can
    // finish when it goes out of scope.
    released = true;
}

}  // namespace
}  // namespace vantrell

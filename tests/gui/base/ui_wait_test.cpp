/*
 * Tests the helpers that run a blocking network call while the GUI event loop keeps turning: the
 * SMS sender, the IP lookup and runKeepingUiAlive itself. Each slot sets up a loopback HTTP server
 * and a temporary settings store, points a settings key at the server, and checks what the caller
 * gets back. That covers the result, the exception, the thread the call ran on, and whether
 * uiWaitInProgress was true during the wait and false after it. The SMS slot ties the server
 * handler to a GUI-thread QTimer through a mutex and condition variable, so it can only pass if
 * timers fire while the send waits.
 */
#include "gui/base/ui_wait.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <QTimer>
#include <QtTest>

#include "core/net/http_client.h"
#include "gui/alerts/ui_channels.h"
#include "support/doubles.h"
#include "support/loopback_server.h"
#include "support/recording_logger.h"

namespace vantrell {

class UiWaitTest : public QObject {
    Q_OBJECT

  private slots:
    // The gateway answers only after the GUI thread's timer has fired several times: if the
    // wait blocked the event loop, the gateway would stay silent and the send would time out.
    void smsToAHangingGatewayKeepsTheEventLoopRunning() {
        // Counts timer firings; atomic because the gateway handler reads it on the server's thread
        // while the timer callback increments it on the GUI thread.
        std::atomic<int> ticks{0};
        std::mutex mutex;
        std::condition_variable ticked;
        testing::LoopbackServer gateway;
        gateway.server().Get("/sdkproxy/sendsms.action", [&](const httplib::Request&,
                                                             httplib::Response& res) {
            std::unique_lock lock(mutex);
            // Holds the response until five ticks (about 50 ms at the 10 ms interval) or 10
            // seconds; with a frozen event loop it would wait the full 10 s, longer than either
            // timeout given to the sender, and the send would fail.
            ticked.wait_for(lock, std::chrono::seconds(10), [&] { return ticks >= 5; });
            res.set_content("<response><error>0</error><message></message></response>", "text/xml");
        });
        gateway.start();
        testing::TempSettings settings;
        settings.store().set("smshost", gateway.hostPort());
        settings.store().set("phoneno", "13800138000");
        settings.store().setPhoneSetting("13800138000");
        testing::RecordingLogger logger;
        UiSmsSender sms(settings.store(), logger,
                        Timeouts{std::chrono::milliseconds(5000), std::chrono::milliseconds(4000)});

        bool waitSeen = false;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] {
            // Latches to true, so a single tick that sees the wait running is enough.
            waitSeen = waitSeen || uiWaitInProgress();
            {
                std::lock_guard lock(mutex);
                ++ticks;
            }
            // Notified after the lock is released, so the woken handler can take the mutex at
            // once.
            ticked.notify_all();
        });
        timer.start(10);

        QVERIFY(sms.send("大单"));
        QVERIFY(ticks >= 5);
        QVERIFY(waitSeen);
        QVERIFY(!uiWaitInProgress());
        // An empty log shows the send wrote no error lines.
        QVERIFY(logger.lines().empty());
        timer.stop();
    }

    void errorsOfTheCallReachTheCaller() {
        testing::TempSettings settings;
        {
            // The server starts and is destroyed inside this block, so the settings keep a
            // host:port at which nothing listens any more.
            testing::LoopbackServer closed;
            closed.start();
            settings.store().set("iphost", closed.hostPort());
        }
        UiIpLookup ip(settings.store(), {Timeouts::both(std::chrono::milliseconds(2000)), 10});
        // The HttpError raised by the call on the helper thread reaches the caller's thread, as
        // does an exception thrown by any plain callable.
        QVERIFY_THROWS_EXCEPTION(HttpError, ip.getIpAddress("1.2.3.4"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runKeepingUiAlive([] { throw std::runtime_error("x"); }));
    }

    void callRunsOnAHelperThreadFromTheGuiThreadOnly() {
        std::thread::id ranOn;
        // Called from the GUI thread, the callable runs on a different thread.
        runKeepingUiAlive([&] { ranOn = std::this_thread::get_id(); });
        QVERIFY(ranOn != std::this_thread::get_id());

        // Called from a non-GUI thread, the callable runs inline on the calling thread itself.
        std::thread worker([&] {
            runKeepingUiAlive([&] { ranOn = std::this_thread::get_id(); });
            QCOMPARE(ranOn, std::this_thread::get_id());
        });
        worker.join();
    }

    void cachedAddressesNeedNoRequest() {
        std::atomic<int> requests{0};
        testing::LoopbackServer service;
        service.server().Get("/api.php", [&](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(R"({"location":"泰安"})", "application/json");
        });
        service.start();
        testing::TempSettings settings;
        settings.store().set("iphost", service.hostPort());
        UiIpLookup ip(settings.store());
        QCOMPARE(ip.getIpAddress("1.2.3.4"), std::string("泰安"));
        QCOMPARE(ip.getIpAddress("1.2.3.4"), std::string("泰安"));
        // The second lookup of the same address is served from a cache, so the service sees one
        // request.
        QCOMPARE(requests.load(), 1);
    }
};

}  // namespace vantrell

QTEST_MAIN(vantrell::UiWaitTest)
#include "ui_wait_test.moc"

// The window against a failing outside world, in this process: the back office, the
// IP-location service, the SMS gateway and the update server each fail in turn while the
// monitor runs. For every fault: the window keeps painting, the other tasks keep polling, the
// log says it once, and the figures come back on the first answer after the fault.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/monitor/monitor_model.h"
#include "core/settings/settings_store.h"
#include "e2e/window/e2e_support.h"
#include "e2e/window/window_e2e_fixture.h"
#include "gui/base/message_box.h"
#include "gui/updater/update_check_runner.h"
#include "support/recording_sound_player.h"
#include "support/window_process.h"

using namespace vantrell;
using nlohmann::json;

namespace {

// Time-outs of the polls; the main thread's own requests (IP place, SMS, update check) wait
// longer, so that a main thread blocked by one of them shows as a long pause of the window.
constexpr auto kPollTimeouts = Timeouts::both(std::chrono::milliseconds(700));
constexpr std::chrono::milliseconds kUiTimeout(2500);
// A pause of the event loop this long means the window froze: a main thread blocked by one of
// its requests pauses for kUiTimeout; a loaded machine's slow paints stay well below.
constexpr qint64 kFrozenMs = 2000;
// How long each fault lasts.
constexpr int kHoldMs = 3000;

const std::map<int, std::string> kTasks = {
    {0, "/member/monitor/useronline!data.action"},
    {1, "/member/monitor/customerhold!sum.action"},
    {5, "/member/monitor/membertoucun!sum.action"},
    {6, "/member/monitor/customerhold!hold.action"},
    {10, "/member/query/queryCustomerFundSearch/list.action"},
    {22, "/member/tradeManage/offerBrand/list.action"},
    {23, "/member/bankInterface/moneyInfo/list.jsp"},
};

// Watches the window: counts its paints and the longest pause of the event loop.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget& w) : widget_(w) {
        w.installEventFilter(this);
        connect(&timer_, &QTimer::timeout, this, [this] {
            longest_ = std::max(longest_, clock_.restart());
            widget_.update();
        });
        clock_.start();
        timer_.start(50);
    }
    void reset() {
        paints_ = 0;
        longest_ = 0;
        clock_.restart();
    }
    int paints() const { return paints_; }
    qint64 longestPauseMs() const { return std::max(longest_, clock_.elapsed()); }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == &widget_ && e->type() == QEvent::Paint) ++paints_;
        return false;
    }

  private:
    QWidget& widget_;
    QTimer timer_;
    QElapsedTimer clock_;
    int paints_ = 0;
    qint64 longest_ = 0;
};

struct FaultCase {
    const char* name;
    std::string endpoint;  // "*": the whole simulator
    std::string mode;
    std::string task;  // task name in the log; empty: not a poll
    std::string line;  // the one log line the fault gives; empty: none checked
};

}  // namespace

Q_DECLARE_METATYPE(FaultCase)

class FaultsE2E : public QObject, protected e2e::WindowE2eFixture {
    Q_OBJECT

  private:
    std::string memoText() const { return form_->logView()->toPlainText().toStdString(); }
    // Log lines holding text, leaving out the interruptions' lines, which name the failure again.
    std::size_t memoCount(const std::string& text) const {
        std::size_t n = 0;
        std::istringstream memo(memoText());
        for (std::string line; std::getline(memo, line);)
            if (line.find(text) != std::string::npos &&
                line.find("监控中断:") == std::string::npos &&
                line.find("监控已恢复:") == std::string::npos)
                ++n;
        return n;
    }
    std::size_t polls(const std::string& path) const {
        return sim_->getJson("/sim/requests?path=" + path).size();
    }
    std::map<std::string, std::size_t> pollCounts() const {
        std::map<std::string, std::size_t> n;
        for (const auto& [task, path] : kTasks) n[path] = polls(path);
        return n;
    }
    void event(const json& e) { sim_->post("/sim/event", e.dump()); }
    void fault(const std::string& endpoint, const std::string& mode) {
        sim_->post("/sim/fault?endpoint=" + endpoint + "&mode=" + mode, "{}");
    }
    // The cells of the row whose first cell is name, joined; empty when there is none.
    std::string row(const std::string& list, const std::string& name) const {
        for (const auto& r : model_.list(list).rows) {
            if (r.subItems.empty() || r.subItems[0] != name) continue;
            std::string all = r.caption;
            for (const auto& c : r.subItems) all += "|" + c;
            return all;
        }
        return {};
    }

    // Each case changes the figures during its fault in a way of its own (n keeps the cases
    // apart) and says how the window shows the change.
    std::function<bool()> changeFor(const std::string& endpoint, int n) {
        const std::string who = "恢复" + std::to_string(n);
        const std::string trader = "16319" + std::to_string(9100 + n);
        if (endpoint == kTasks.at(22) || endpoint == "*") {
            const int price = 3700 + n;
            event({{"event", "price"}, {"price", price}, {"high", 3900}, {"low", 3600}});
            return [this, price] {
                auto* l = form_->findChild<QLabel*>("xianjia");
                return l && l->text() == QString::number(price);
            };
        }
        if (endpoint == kTasks.at(0)) {
            event({{"event", "login"}, {"name", who}, {"traderid", trader}, {"ip", "1.2.3.4"}});
            return [this, who] { return !row("ListView_zaixianjiankong", who).empty(); };
        }
        if (endpoint == kTasks.at(6)) {
            event({{"event", "position"},
                   {"name", who},
                   {"qty", 3},
                   {"size", 15},
                   {"dir", "买"},
                   {"price", 3713}});
            return [this, who] { return !row("ListView_chicangmingxi", who).empty(); };
        }
        if (endpoint == "/api.php") {
            // Logins from the watched place during the fault and after it: the later one is
            // located. (A place is looked up when a row is added, so a garbage answer stays in
            // its row; a failed lookup leaves the customer to be added again.)
            const std::string ip = "60.216.7." + std::to_string(10 + n);
            event({{"event", "login"}, {"name", who}, {"traderid", trader}, {"ip", ip}});
            return [this, who] {
                return row("ListView_zaixianjiankong", who + "后").find("泰安") !=
                       std::string::npos;
            };
        }
        // The SMS gateway: a deposit over the threshold during the fault, one after it.
        event({{"event", "transfer"},
               {"name", who},
               {"amount", 60000},
               {"type", "入金"},
               {"status", "成功"}});
        return [this, who] {
            return sim_->getJson("/sim/sms").dump().find(who + "后") != std::string::npos;
        };
    }

    MainWindow* form_ = nullptr;
    MonitorRuntime* runtime_ = nullptr;
    std::unique_ptr<PaintWatch> watch_;
    int caseNo_ = 0;

  private slots:
    void initTestCase() {
        sim::ServerOptions o;
        o.seed = 7;
        o.customers = 40;
        o.churn = sim::Churn::Off;
        o.hangSeconds = 4;
        QVERIFY(startSim(o, "phoneno=13800138000\nsetsms=1111\n", "about:blank"));
        buildWindow(kPollTimeouts, Timeouts::both(kUiTimeout));
        form_ = &rig_->form();
        runtime_ = &rig_->runtime();
        QVERIFY(showWindow(1360, 758));
        form_->pageControl()->setCurrentIndex(2);
        watch_ = std::make_unique<PaintWatch>(*form_);
    }

    // The update server is down (or hangs) when the window is first shown: one error box, the
    // window keeps painting while it waits, and the monitor starts as usual afterwards.
    void updateServerDownAtStart_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("connection refused") << "refused";
        QTest::newRow("hangs past the time-out") << "hang";
    }
    void updateServerDownAtStart() {
        QFETCH(QString, mode);
        std::string url;
        if (mode == "refused") {
            QTcpServer probe;  // a port that was free a moment ago refuses connections
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            url = "http://127.0.0.1:" + std::to_string(probe.serverPort()) + "/update/up.inf";
            probe.close();
        } else {
            fault("/update/up.inf", "hang");
            url = "http://" + sim_->host() + "/update/up.inf";
        }
        QTemporaryDir dir;
        const auto ini = std::filesystem::path(dir.path().toStdString()) / "config.ini";
        std::ofstream(ini) << "[config]\nversion=1\nupdateurl=" << url
                           << "\nupdatekey=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n";
        const SettingsStore settings(ini);

        std::vector<QString> boxes;
        std::vector<QString> logged;
        watch_->reset();
        const bool updating = runUpdateCheck(
            settings, dir.path(), [&](const QString& text) { boxes.push_back(text); },
            [&](const QString& line) { logged.push_back(line); }, Timeouts::both(kUiTimeout));
        fault("/update/up.inf", "off");
        QVERIFY(!updating);
        QCOMPARE(boxes.size(), std::size_t{1});
        QVERIFY2(!boxes[0].isEmpty(), "the error box names no error");
        QVERIFY(logged.empty());
        QVERIFY2(watch_->longestPauseMs() < kFrozenMs,
                 qPrintable(QString("window froze for %1 ms").arg(watch_->longestPauseMs())));
    }

    void monitorStarts() {
        form_->logView()->clear();
        runtime_->setLoginUrl("http://" + sim_->host() + "/member/logon.jsp");
        bool failed = false;
        runtime_->start(sim_->login(), [&] { failed = true; });
        QVERIFY(
            QTest::qWaitFor([&] { return memoText().find("aid=") != std::string::npos; }, 10000));
        QVERIFY(!failed);
        QVERIFY(QTest::qWaitFor([&] { return !model_.list("ListView_chicangmingxi").rows.empty(); },
                                10000));
    }

    void everyFaultIsSurvivedToldOnceAndRecoveredFrom_data() {
        QTest::addColumn<FaultCase>("c");
        const auto quote = kTasks.at(22);
        const auto online = kTasks.at(0);
        const auto details = kTasks.at(6);
        const std::vector<FaultCase> cases = {
            {"back office closes the connection", quote, "close", "行情", "行情采集失败:"},
            {"back office HTTP 500", details, "500", "持仓明细", "持仓明细采集失败:"},
            {"back office hangs past the read time-out", quote, "hang", "行情", "行情采集失败:"},
            {"back office sends garbage (HTML task)", quote, "garbage", "行情", "行情采集失败:"},
            {"back office sends garbage (JSON task)", online, "garbage", "在线客户",
             "在线客户采集失败:"},
            {"back office truncates the page", quote, "truncate", "行情", "行情采集失败:"},
            // Read with U+FFFD for the bad bytes: no failure, no recovery.
            {"back office answers in the wrong encoding", online, "wrongenc", "", ""},
            {"back office answers with its login page", details, "login", "持仓明细",
             "会话已过期，请重新登录"},
            {"IP service down", "/api.php", "close", "", ""},
            {"IP service hangs", "/api.php", "hang", "", ""},
            {"IP service sends garbage", "/api.php", "garbage", "", ""},
            {"SMS gateway down", "/sdkproxy/sendsms.action", "close", "", "短信发送失败: "},
            {"SMS gateway hangs", "/sdkproxy/sendsms.action", "hang", "", "短信发送失败: "},
            {"SMS gateway error answer", "/sdkproxy/sendsms.action", "500", "", "短信发送失败: "},
        };
        for (const auto& c : cases) QTest::newRow(c.name) << c;
    }

    void everyFaultIsSurvivedToldOnceAndRecoveredFrom() {
        QFETCH(FaultCase, c);
        const int n = ++caseNo_;
        sim_->post("/sim/requests/clear", "{}");
        QTest::qWait(300);
        form_->logView()->clear();
        const auto before = pollCounts();
        watch_->reset();

        fault(c.endpoint, c.mode);
        auto shows = changeFor(c.endpoint, n);
        if (c.mode == "wrongenc") {
            // A row keeps the name it came with: the new customer is found by number.
            const std::string trader = "16319" + std::to_string(9100 + n);
            shows = [this, trader] {
                for (const auto& r : model_.list("ListView_zaixianjiankong").rows)
                    for (const auto& cell : r.subItems)
                        if (cell == trader) return true;
                return false;
            };
        }
        QTest::qWait(kHoldMs);
        const auto during = pollCounts();
        const int paints = watch_->paints();
        const qint64 pause = watch_->longestPauseMs();
        fault(c.endpoint, "off");
        const std::string after = "恢复" + std::to_string(n) + "后";
        if (c.endpoint == "/sdkproxy/sendsms.action")
            event({{"event", "transfer"},
                   {"name", after},
                   {"amount", 70000},
                   {"type", "入金"},
                   {"status", "成功"}});
        if (c.endpoint == "/api.php")
            event({{"event", "login"},
                   {"name", after},
                   {"traderid", "16318" + std::to_string(9100 + n)},
                   {"ip", "60.216.7." + std::to_string(100 + n)}});

        QVERIFY2(QTest::qWaitFor(shows, 8000),
                 ("figures not updated after the fault; log:\n" + memoText()).c_str());
        if (!c.task.empty())
            QVERIFY2(QTest::qWaitFor([&] { return memoCount(c.task + "采集已恢复") == 1; }, 5000),
                     ("no recovery line; log:\n" + memoText()).c_str());

        QVERIFY2(pause < kFrozenMs, qPrintable(QString("window froze for %1 ms").arg(pause)));
        QVERIFY2(paints >= 10, qPrintable(QString("%1 paints during the fault").arg(paints)));
        // A poll hands its answer over and waits while the window processes it, so a lookup or
        // an SMS of the main thread holds the other tasks until its own time-out: they must
        // have polled by the recovery. A fault of one back-office task holds none of the others.
        const auto polled = c.task.empty() ? pollCounts() : during;
        for (const auto& [path, count] : before) {
            if (path == c.endpoint) continue;
            QVERIFY2(polled.at(path) > count, ("stopped polling " + path).c_str());
        }
        const std::string log = memoText();
        if (!c.line.empty())
            QVERIFY2(memoCount(c.line) == 1, ("not one \"" + c.line + "\" line:\n" + log).c_str());
        const std::size_t failed = memoCount("采集失败");
        const std::size_t want = c.task.empty() || c.mode == "login" ? 0 : 1;
        QVERIFY2(failed == want, ("采集失败 lines:\n" + log).c_str());
    }

    // The whole back office stops answering for longer than 10 seconds: the caption tells the
    // time of the last answer, and drops it again when answers come back.
    void staleFiguresAreShownInTheCaption() {
        const QString caption = form_->windowTitle();
        QVERIFY(!caption.contains("数据已停止更新"));
        form_->logView()->clear();
        watch_->reset();
        fault("*", "hang");
        const bool told = QTest::qWaitFor(
            [&] { return form_->windowTitle().contains("数据已停止更新，最后更新 "); }, 16000);
        const qint64 pause = watch_->longestPauseMs();
        const int paints = watch_->paints();
        const auto shows = changeFor("*", ++caseNo_);
        fault("*", "off");
        QVERIFY2(told, qPrintable(form_->windowTitle()));
        QVERIFY(QTest::qWaitFor(shows, 8000));
        // Other parts of the caption (the count of unacknowledged alarms) may change meanwhile.
        QVERIFY(QTest::qWaitFor([&] { return !form_->windowTitle().contains("数据已停止更新"); },
                                3000));
        QVERIFY2(pause < kFrozenMs, qPrintable(QString("window froze for %1 ms").arg(pause)));
        // The caption changes every second while stale: the window keeps painting.
        QVERIFY2(paints >= 10, qPrintable(QString("%1 paints while stale").arg(paints)));
        QVERIFY2(memoText().find("采集已恢复") != std::string::npos, memoText().c_str());
    }

    void cleanupTestCase() {
        watch_.reset();
        QVERIFY(stop());
    }
};

int main(int argc, char** argv) {
    vantrell::testing::prepareWindowProcess();
    QApplication app(argc, argv);
    FaultsE2E test;
    return QTest::qExec(&test, argc, argv);
}

#include "faults_e2e_test.moc"

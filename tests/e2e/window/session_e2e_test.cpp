// The window against the simulated back office, in this process: the login page in `weblogin`,
// "启动" before and after signing in through the page, and the nine polls with the browser's
// session (its HttpOnly cookie included).
//
//   e2e_gui_session_test [--screenshot DIR] [--tab-cpu SECONDS] [Qt Test options]
//
// With --screenshot the monitoring page is saved as PNG after a few seconds of live data, with
// scripted logins from one address, big positions and withdrawals so that the colours show.
// With --tab-cpu each tab is shown in turn for that long with live data, and the CPU seconds a
// minute of this process and of its browser processes are printed per tab. VANTRELL_SIM_ARGS
// adds options of the simulator's command line (e.g. "--customers 200").
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "core/base/clock.h"
#include "core/collect/cookie_text.h"
#include "core/collect/main_thread_queue.h"
#include "core/monitor/monitor_model.h"
#include "core/runtime/cookie_file.h"
#include "core/runtime/monitor_runtime.h"
#include "core/settings/settings_store.h"
#include "e2e/window/e2e_support.h"
#include "e2e/window/process_cpu.h"
#include "e2e/window/window_e2e_fixture.h"
#include "gui/alerts/ui_channels.h"
#include "gui/base/file_chooser.h"
#include "gui/base/message_box.h"
#include "gui/window/main_window.h"
#include "gui/window/session_controller.h"
#include "sim_options.h"
#include "support/recording_sound_player.h"
#include "support/window_process.h"

using namespace vantrell;

namespace {

QString screenshotDir;
int tabCpuSeconds = 0;
const std::string kStaleLoginUrl = "http://127.0.0.1:9/member/logon.jsp";

const std::vector<std::string> kTaskPaths = {
    "/member/monitor/useronline!data.action",
    "/member/monitor/customerhold!sum.action",
    "/member/monitor/membertoucun!sum.action",
    "/member/monitor/customerhold!hold.action",
    "/member/query/queryCustomerFundSearch/list.action",
    "/member/account/customer/customerList.action",
    "/member/tradeManage/offerBrand/list.action",
    "/member/bankInterface/moneyInfo/list.jsp",
    "/member/report/customerFunds/customerFundsReportQuery.action",
};

// The options with those of VANTRELL_SIM_ARGS on top; the pace and the frozen time stay.
sim::ServerOptions withSimArgs(const sim::ServerOptions& o) {
    const char* extra = std::getenv("VANTRELL_SIM_ARGS");
    if (!extra) return o;
    std::vector<std::string> words = {"backoffice-sim",
                                      "--seed",
                                      std::to_string(o.seed),
                                      "--customers",
                                      std::to_string(o.customers),
                                      "--hang-seconds",
                                      std::to_string(o.hangSeconds)};
    std::istringstream in(extra);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    // The simulator reads its shares as its own process does, in the C locale; this process
    // runs under a decimal-comma one.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    sim::ServerOptions r = sim::parseCommandLine(static_cast<int>(argv.size()), argv.data()).server;
    std::setlocale(LC_NUMERIC, numeric.c_str());
    r.churn = o.churn;
    r.frozenAt = o.frozenAt;
    return r;
}

std::string cookieValue(const std::string& header, const std::string& name) {
    const std::string key = name + "=";
    for (std::size_t p = 0; (p = header.find(key, p)) != std::string::npos; p += key.size()) {
        if (p != 0 && header[p - 1] != ' ' && header[p - 1] != ';') continue;
        const auto start = p + key.size();
        return header.substr(start, header.find(';', start) - start);
    }
    return {};
}

}  // namespace

class SessionE2E : public QObject, protected e2e::WindowE2eFixture {
    Q_OBJECT

  private:
    // Runs a script in the login browser and waits for its value.
    QVariant js(const QString& script) {
        bool done = false;
        QVariant out;
        form_->loginBrowser()->page()->runJavaScript(script, [&](const QVariant& v) {
            out = v;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000)) qWarning("script timed out");
        return out;
    }
    bool pageLoaded(const QString& path) const {
        return loaded_ && form_->loginBrowser()->url().path() == path;
    }
    std::string memoText() const { return form_->logView()->toPlainText().toStdString(); }
    void pressStart() {
        form_->pageControl()->setCurrentIndex(1);
        QTest::mouseClick(form_->button("Button1"), Qt::LeftButton);
    }
    void saveMonitorPage();
    void measureTabs();
    // Fills in and sends the login page shown in the login browser; true once signed in.
    bool signInThroughThePage() {
        js("document.getElementById('username').value = 'demo';"
           "document.getElementById('password').value = 'demo';"
           "document.forms[0].submit(); 1");
        return QTest::qWaitFor([&] { return pageLoaded("/member/common/surface/index.jsp"); },
                               20000);
    }
    void pressExportSession(const QString& file) {
        FileChooser::setNextChoice(file);
        form_->pageControl()->setCurrentIndex(0);
        QTest::mouseClick(form_->button("Button_exportsession"), Qt::LeftButton);
    }
    // The message boxes shown until the first one, or none after 10 s.
    static std::vector<MessageDialog::Shown> awaitMessages() {
        std::vector<MessageDialog::Shown> shown;
        (void)QTest::qWaitFor(
            [&] {
                for (auto& m : MessageDialog::takeShown()) shown.push_back(m);
                return !shown.empty();
            },
            10000);
        return shown;
    }
    QLabel* expiredBanner() const { return form_->findChild<QLabel*>("Label_sessionexpired"); }

    bool loaded_ = false;  // the login browser's last load finished well
    MainWindow* form_ = nullptr;

  private slots:
    void initTestCase() {
        sim::ServerOptions o;
        o.seed = 7;
        o.customers = 40;
        // The screenshot wants a busy page; the CPU figures the pace ./run shows.
        const bool live = !screenshotDir.isEmpty() || tabCpuSeconds > 0;
        o.churn = !screenshotDir.isEmpty() ? sim::Churn::Fast
                  : live                   ? sim::Churn::Normal
                                           : sim::Churn::Off;
        o.hangSeconds = 2;
        // A still world, so that a second monitor sees the very figures the window shows.
        if (!live) o.frozenAt = Clock::instance().now();
        QVERIFY(startSim(withSimArgs(o), "", "/calendar/"));
        // A stale address where nothing listens: the back office is reached only once "设置"
        // has taken the one typed into the edit.
        settings_->set("loginurl", kStaleLoginUrl);

        buildWindow(Timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)});
        form_ = &rig_->form();
        // A session cookie of an earlier run on this address must not count as signed in.
        form_->loginBrowser()->page()->profile()->cookieStore()->deleteAllCookies();
        connect(form_->loginBrowser(), &QWebEngineView::loadStarted, [this] { loaded_ = false; });
        connect(form_->loginBrowser(), &QWebEngineView::loadFinished,
                [this](bool ok) { loaded_ = ok; });
        QVERIFY(showWindow(1360, 758));
    }

    // "设置" stores the typed address, takes the back office's host from it and opens it; typing
    // alone changes nothing.
    void setButtonStoresTheAddressAndOpensIt() {
        auto* edit = form_->findChild<QLineEdit*>("Edit_loginurl");
        QCOMPARE(edit->text(), QString::fromStdString(kStaleLoginUrl));
        const std::string address = "http://" + sim_->host() + "/member/logon.jsp";
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(address));
        QCOMPARE(SettingsStore(settings_->file()).get("loginurl"), kStaleLoginUrl);
        QVERIFY(!pageLoaded("/member/logon.jsp"));

        form_->pageControl()->setCurrentIndex(0);
        QTest::mouseClick(form_->button("Button9"), Qt::LeftButton);
        QCOMPARE(SettingsStore(settings_->file()).get("loginurl"), address);
        QVERIFY2(QTest::qWaitFor([&] { return pageLoaded("/member/logon.jsp"); }, 20000),
                 qPrintable(form_->loginBrowser()->url().toString()));
        QCOMPARE(form_->loginBrowser()->url().toString().toStdString(), address);
        // The polls going to this host is shown by signInThroughThePageAndStart.
    }

    void startBeforeSignInAsksToSignIn() {
        QVERIFY2(QTest::qWaitFor([&] { return pageLoaded("/member/logon.jsp"); }, 20000),
                 qPrintable(form_->loginBrowser()->url().toString()));
        QVERIFY2(js("document.title").toString() == QStringLiteral("会员管理系统登录"),
                 qPrintable(js("document.documentElement.outerHTML").toString() +
                            QString::fromStdString(sim_->getJson("/sim/requests").dump())));
        MessageDialog::takeShown();
        form_->logView()->clear();

        pressStart();
        // Off at the press, before the cookie arrives; a second press is ignored.
        for (const char* name : {"Button1", "Button9", "Edit_loginurl"})
            QVERIFY2(!form_->findChild<QWidget*>(name)->isEnabled(), name);
        QTest::mouseClick(form_->button("Button1"), Qt::LeftButton);
        rig_->session().startMonitoring();  // a press that reached the handler all the same
        const std::vector<MessageDialog::Shown> shown = awaitMessages();
        QVERIFY(!shown.empty());
        QCOMPARE(shown.size(), std::size_t{1});
        QCOMPARE(shown[0].text, QStringLiteral("请先登录"));
        QCOMPARE(form_->pageControl()->currentIndex(), 0);
        QCOMPARE(form_->pageControl()->tabText(0), QStringLiteral("登陆设置"));
        for (const char* name : {"Button1", "Button9", "Edit_loginurl"})
            QVERIFY2(form_->findChild<QWidget*>(name)->isEnabled(), name);
        QTest::qWait(500);
        QCOMPARE(MessageDialog::takeShown().size(), std::size_t{0});
        const std::string memo = memoText();
        QVERIFY(memo.find("启动开始...") != std::string::npos);
        QCOMPARE(memo.find("启动开始...", memo.find("启动开始...") + 1), std::string::npos);
        QVERIFY(memoText().find("aid=") == std::string::npos);
        QVERIFY(sim_->getJson("/sim/requests?path=/member/common/surface/index.jsp").empty());
    }

    // Before a sign-in "导出会话…" says there is nothing to export, and writes nothing.
    void exportBeforeSignInHasNothingToExport() {
        MessageDialog::takeShown();
        const QString file = dir_.filePath("early-cookie.txt");
        pressExportSession(file);
        const std::vector<MessageDialog::Shown> shown = awaitMessages();
        QVERIFY(!shown.empty());
        FileChooser::setNextChoice(std::nullopt);
        QCOMPARE(shown.size(), std::size_t{1});
        QVERIFY2(shown[0].text.contains(QStringLiteral("没有可导出的会话")),
                 qPrintable(shown[0].text));
        QVERIFY(!QFile::exists(file));
    }

    void signInThroughThePageAndStart() {
        QVERIFY2(signInThroughThePage(), qPrintable(form_->loginBrowser()->url().toString()));
        const std::string aid = js("AUsessionId").toString().toStdString();
        QVERIFY(!aid.empty());
        // The session cookie is HttpOnly: the page's scripts do not see it.
        QVERIFY(js("document.cookie").toString().contains("DWRSESSIONID"));
        QVERIFY(!js("document.cookie").toString().contains("JSESSIONID"));
        sim_->post("/sim/requests/clear", "{}");
        form_->logView()->clear();
        MessageDialog::takeShown();

        pressStart();
        std::set<std::string> polled;
        nlohmann::json requests;
        const bool all = QTest::qWaitFor(
            [&] {
                requests = sim_->getJson("/sim/requests");
                for (const auto& r : requests) polled.insert(r["path"].get<std::string>());
                for (const auto& p : kTaskPaths)
                    if (!polled.count(p)) return false;
                return true;
            },
            20000);
        QVERIFY2(all, requests.dump().c_str());
        QVERIFY(MessageDialog::takeShown().empty());
        // Monitoring runs: no second start, no other back office.
        for (const char* name : {"Button1", "Button9", "Edit_loginurl"})
            QVERIFY2(!form_->findChild<QWidget*>(name)->isEnabled(), name);

        std::string jsession;
        for (const auto& r : requests) {
            const std::string path = r["path"];
            if (path != "/member/common/surface/index.jsp" &&
                std::find(kTaskPaths.begin(), kTaskPaths.end(), path) == kTaskPaths.end())
                continue;
            const std::string cookie = r["cookie"];
            jsession = cookieValue(cookie, "JSESSIONID");
            QVERIFY2(!jsession.empty(), cookie.c_str());
            QVERIFY2(!cookieValue(cookie, "DWRSESSIONID").empty(), cookie.c_str());
            if (path == "/member/common/surface/index.jsp") continue;
            const std::string sent =
                r["query"].get<std::string>() + "&" + r["body"].get<std::string>();
            QVERIFY2(sent.find("AUsessionId=" + aid) != std::string::npos, sent.c_str());
        }

        QVERIFY(
            QTest::qWaitFor([&] { return memoText().find("aid=") != std::string::npos; }, 5000));
        const std::string memo = memoText();
        QVERIFY2(memo.find("=>启动开始...") != std::string::npos, memo.c_str());
        QVERIFY2(memo.find("JSESSIONID=***") != std::string::npos, memo.c_str());
        QVERIFY2(memo.find("DWRSESSIONID=***") != std::string::npos, memo.c_str());
        QVERIFY2(memo.find(jsession) == std::string::npos, "the session cookie reached the log");
        QVERIFY2(memo.find("=>aid=" + aid) != std::string::npos, memo.c_str());
        QVERIFY(memo.find("启动开始...") < memo.find("JSESSIONID=***"));
        QVERIFY(memo.find("JSESSIONID=***") < memo.find("aid="));

        // The answers reach the lists.
        QVERIFY(QTest::qWaitFor([&] { return !model_.list("ListView_chicangmingxi").rows.empty(); },
                                10000));
        if (!screenshotDir.isEmpty()) saveMonitorPage();
        if (tabCpuSeconds > 0) measureTabs();
    }

    // The window runs under a decimal-comma locale (see main): its figures read exactly as
    // those of a headless monitor (no such locale switch) on the same back office.
    void labelsMatchAHeadlessRun() {
        const Figure figures[] = {
            Figure::MonthFees,        Figure::MonthPerformance,    Figure::MonthIncome,
            Figure::MonthProfit,      Figure::PositionShare,       Figure::TodayNetDeposit,
            Figure::TodayFees,        Figure::TodayPerformance,    Figure::TodayIncome,
            Figure::CustomerFunds,    Figure::OnlinePositionShare, Figure::OnlineFunds,
            Figure::LargeFundsPeople, Figure::LargeFundsFunds,
        };
        QVERIFY2(
            QTest::qWaitFor(
                [&] {
                    const std::string month = model_.text(Figure::MonthPerformance);
                    return !month.empty() && month != "--" &&
                           !model_.text(Figure::PositionShare).empty();
                },
                20000),
            (model_.text(Figure::MonthPerformance) + " / " + model_.text(Figure::MonthHistoryFees) +
             " / " + model_.text(Figure::TodayPerformance) + "\n" + memoText())
                .c_str());

        QTemporaryDir headless;
        const QString config = headless.filePath("config.ini");
        QVERIFY(QFile::copy(QString::fromStdString(settings_->file().string()), config));
        std::ofstream(headless.filePath("cookie.txt").toStdString()) << sim_->login() << "\n";
        QFile::setPermissions(headless.filePath("cookie.txt"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess monitor;
        monitor.setProcessChannelMode(QProcess::MergedChannels);
        monitor.start(QStringLiteral(VANTRELL_BIN_DIR "/Vantrell"),
                      {"--headless", "--cookie-file", headless.filePath("cookie.txt"), "--config",
                       config, "--snapshot", headless.filePath("snap.json"), "--run-for", "6"});
        QVERIFY(monitor.waitForFinished(60000));
        const QByteArray output = monitor.readAll();
        QVERIFY2(monitor.exitCode() == 0, output.constData());
        QFile snap(headless.filePath("snap.json"));
        QVERIFY2(snap.open(QIODevice::ReadOnly), output.constData());
        const auto shown = nlohmann::json::parse(snap.readAll().toStdString())["labels"];

        for (const Figure figure : figures) {
            const char* name = figureName(figure);
            QVERIFY2(shown.contains(name), name);
            const std::string want = shown[name].get<std::string>();
            QVERIFY2(!want.empty() && want != "--", name);
            // The window may be a poll behind the headless run; a wrong format never catches up.
            (void)QTest::qWaitFor([&] { return model_.text(figure) == want; }, 5000);
            const std::string seen = model_.text(figure);
            QVERIFY2(seen == want, (std::string(name) + ": " + seen + " != " + want).c_str());
        }
    }

    // "导出会话…" writes the browser's session as a headless cookie file: private from the
    // start (a file there before, readable by all, is replaced), and never in the log.
    void exportWritesAPrivateCookieFile() {
        const QString file = dir_.filePath("exported-cookie.txt");
        {
            QFile before(file);
            QVERIFY(before.open(QIODevice::WriteOnly));
            before.write("old\n");
        }
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
        form_->logView()->clear();
        pressExportSession(file);
        QVERIFY(QTest::qWaitFor([&] { return memoText().find("会话已导出") != std::string::npos; },
                                10000));
        QVERIFY(MessageDialog::takeShown().empty());
        QCOMPARE(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);
        const std::string cookie = readCookieFile(file.toStdString());
        QVERIFY(holdsSession(cookie));
        const auto pairs = parseCookie(cookie);
        QVERIFY(pairs);
        for (const auto& pair : *pairs)
            QVERIFY2(memoText().find(std::string(pair.value)) == std::string::npos,
                     "a session value reached the log");
    }

    // An expired session shows the red banner on every page; a new sign-in in the login
    // browser hands its session to the running monitor and the banner goes, with no new start.
    void expiryShowsTheBannerAndANewSignInClearsIt() {
        QLabel* banner = expiredBanner();
        QVERIFY(banner);
        QVERIFY(!banner->isVisible());
        form_->logView()->clear();
        sim_->post("/sim/event", R"({"event":"expire"})");
        QVERIFY2(QTest::qWaitFor([&] { return banner->isVisible(); }, 15000), memoText().c_str());
        QCOMPARE(banner->text(), QStringLiteral("会话已过期，请在登陆设置页重新登录"));
        for (int page = 0; page < form_->pageControl()->count(); ++page) {
            form_->pageControl()->setCurrentIndex(page);
            QVERIFY2(banner->isVisible(), qPrintable(form_->pageControl()->tabText(page)));
        }
        if (!screenshotDir.isEmpty()) {
            QDir().mkpath(screenshotDir);
            form_->pageControl()->setCurrentIndex(2);
            QTest::qWait(500);
            QVERIFY(form_->grab().save(QDir(screenshotDir).filePath("session_expired.png")));
        }

        form_->pageControl()->setCurrentIndex(0);
        loaded_ = false;  // the address changes at once, the load of the page later
        form_->loginBrowser()->setUrl(
            QUrl(QString::fromStdString("http://" + sim_->host() + "/member/logon.jsp")));
        QVERIFY(QTest::qWaitFor([&] { return pageLoaded("/member/logon.jsp"); }, 20000));
        QVERIFY2(signInThroughThePage(), qPrintable(form_->loginBrowser()->url().toString()));
        QVERIFY2(QTest::qWaitFor([&] { return !banner->isVisible(); }, 20000), memoText().c_str());
        const std::string memo = memoText();
        QVERIFY2(memo.find("会话已更新") != std::string::npos, memo.c_str());
        QVERIFY2(memo.find("启动开始...") == std::string::npos, memo.c_str());
        QVERIFY(!form_->button("Button1")->isEnabled());  // monitoring ran on throughout
    }

    void cleanupTestCase() { QVERIFY(stop()); }
};

// Logins from one address (duplicate rows), from the watched place and from the exempt
// address; big and small positions on both sides; a deposit and a withdrawal.
void SessionE2E::measureTabs() {
    const int self = static_cast<int>(QCoreApplication::applicationPid());
    const auto browsers = [self] {
        double s = 0;
        for (const int p : e2e::descendants(self)) s += e2e::cpuSeconds(p);
        return s;
    };
    // The simulator runs in this process: its threads are left out.
    const auto monitor = [self] {
        return e2e::cpuSecondsExcept(self, sim::SimServer::kThreadName);
    };
    auto* pages = form_->pageControl();
    const auto figure = [](double v) { return QString::number(v, 'f', 2).rightJustified(8); };
    std::printf("tab\tmonitor CPU s/min\tbrowsers CPU s/min\n");
    // An event loop as the program runs it: QTest::qWait would wake up every 10 ms.
    const auto run = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        run(3000);  // the tab's first paint and the browser's settling
        const double monitor0 = monitor(), browsers0 = browsers();
        run(tabCpuSeconds * 1000);
        const double perMinute = 60.0 / tabCpuSeconds;
        std::printf("%s\t%s\t%s\n", qPrintable(pages->tabText(i)),
                    qPrintable(figure((monitor() - monitor0) * perMinute)),
                    qPrintable(figure((browsers() - browsers0) * perMinute)));
        std::fflush(stdout);
    }
}

void SessionE2E::saveMonitorPage() {
    const char* events[] = {
        R"({"event":"login","name":"赵同址","traderid":"880001","ip":"8.8.4.4"})",
        R"({"event":"login","name":"钱同址","traderid":"880002","ip":"8.8.4.4"})",
        R"({"event":"login","name":"孙泰安","traderid":"880003","ip":"60.216.7.9"})",
        R"({"event":"login","name":"李网关","traderid":"880004","ip":"10.0.0.172"})",
        R"({"event":"position","traderid":"880001","qty":25,"size":50,"dir":"买"})",
        R"({"event":"position","traderid":"880002","qty":30,"size":50,"dir":"卖"})",
        R"({"event":"position","traderid":"880003","qty":2,"size":15,"dir":"买"})",
        R"({"event":"position","traderid":"880004","qty":3,"size":1,"dir":"卖"})",
        R"({"event":"transfer","traderid":"880001","amount":50000,"type":"入金","status":"成功"})",
        R"({"event":"transfer","traderid":"880002","amount":20000,"type":"出金","status":"成功"})",
    };
    for (const char* e : events) sim_->post("/sim/event", e);
    QDir().mkpath(screenshotDir);
    const QDir out(screenshotDir);
    // The back office's page in the login browser, signed in.
    form_->pageControl()->setCurrentIndex(0);
    QTest::qWait(6000);
    QVERIFY(form_->grab().save(out.filePath("login.png")));
    form_->pageControl()->setCurrentIndex(2);
    QTest::qWait(1500);
    QVERIFY(form_->grab().save(out.filePath("monitor.png")));
    // The big short position is further down the details list.
    auto* details = form_->findChild<QTreeView*>("ListView_chicangmingxi");
    QVERIFY(details);
    const auto& rows = model_.list("ListView_chicangmingxi").rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].subItems.at(0) == "钱同址")
            details->scrollTo(details->model()->index(static_cast<int>(i), 0),
                              QAbstractItemView::PositionAtCenter);
    // The watched place and the exempt address are at the end of the online list.
    if (auto* online = form_->findChild<QTreeView*>("ListView_zaixianjiankong"))
        online->scrollToBottom();
    QTest::qWait(300);
    QVERIFY(form_->grab().save(out.filePath("monitor_scrolled.png")));
    // The rows behind the colours of the online list.
    std::ofstream text(out.filePath("online.txt").toStdString());
    for (const auto& r : model_.list("ListView_zaixianjiankong").rows) {
        text << r.caption;
        for (const auto& cell : r.subItems) text << '\t' << cell;
        text << '\n';
    }
    qInfo("saved %s", qPrintable(out.path()));
}

int main(int argc, char** argv) {
    vantrell::testing::prepareWindowProcess();
    // A German desktop: the C library's number format is "1.234,5" once the application starts.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    QApplication app(argc, argv);
    if (std::string(std::localeconv()->decimal_point) != ",") {
        std::fprintf(stderr, "locale de_DE.UTF-8 missing: run scripts/deps\n");
        return 1;
    }
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--screenshot" && i + 1 < argc) {
            screenshotDir = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (std::string(argv[i]) == "--tab-cpu" && i + 1 < argc) {
            tabCpuSeconds = std::atoi(argv[++i]);
            continue;
        }
        args.push_back(argv[i]);
    }
    SessionE2E test;
    return QTest::qExec(&test, static_cast<int>(args.size()), args.data());
}

#include "session_e2e_test.moc"

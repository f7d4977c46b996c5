#include <chrono>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/monitor/processors/online.h"
#include "core/net/ip_location.h"
#include "core/net/ip_places.h"
#include "support/case_name.h"
#include "support/ip_place_server.h"
#include "support/processor_rig.h"

namespace vantrell::testing {
namespace {

using Lines = std::vector<std::string>;

const std::string kExempt = "10.0.0.172";  // the default "mobileip"

struct Customer {
    std::string id, name, ip;
};
using Answer = std::vector<Customer>;

OnlineResult answer(const Answer& cs) {
    auto arr = nlohmann::json::array();
    for (const auto& c : cs)
        arr.push_back({{"traderid", c.id}, {"tradername", c.name}, {"traderip", c.ip}});
    return {arr};
}

// Every alarm raised, in the rig's journal among the log lines and sounds.
class RecordedAlarms : public AlarmSink {
  public:
    explicit RecordedAlarms(Journal& journal) : journal_(journal) {}
    void raise(const AlarmEvent& e) override {
        journal_.events.push_back("alarm:" + e.kind + "|" + e.text + "|" + e.customer);
    }

  private:
    Journal& journal_;
};

// A lookup the processing must not reach: every place was found before the hand-off.
class NoLookup : public IpLookup {
  public:
    std::string getIpAddress(const std::string& ip) override {
        ADD_FAILURE() << "looked up on the processing's thread: " << ip;
        return "";
    }
};

// What one processing leaves: the rows, the events in order and the error it ended with.
struct Outcome {
    Lines rows, events;
    std::string online, error;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    for (const auto& r : o.rows) *os << "\n  row " << r;
    for (const auto& e : o.events) *os << "\n  " << e;
    *os << "\n  online " << o.online << " error " << o.error;
}

// One monitor whose online processing asks the IP service at the moment of each row, or whose
// places are all looked up concurrently before the processing.
class Monitor {
  public:
    Monitor(const std::string& ipHost, bool ahead) : ahead_(ahead) {
        rig_.settings.set("iphost", ipHost);
    }

    Outcome process(const Answer& customers) {
        OnlineResult result = answer(customers);
        if (ahead_) {
            const auto addresses = onlineAddressesToLookUp(
                result, onlineCustomerNumbers(rig_.model), rig_.settings.get("mobileip"));
            result.places = lookUpPlaces(service_, addresses, 16);
        }
        Outcome out;
        try {
            processOnline(ahead_ ? aheadEnv_ : env_, result);
        } catch (const std::exception& e) {
            out.error = e.what();
        }
        for (const auto& r : rig_.rows("ListView_zaixianjiankong")) {
            std::string s = r.caption;
            for (const auto& c : r.subItems) s += "|" + c;
            out.rows.push_back(s);
        }
        out.events = rig_.takeEvents();
        out.online = rig_.model.text(Figure::Online);
        return out;
    }

  private:
    const bool ahead_;
    ProcessorRig rig_;
    IpLocationService service_{rig_.settings};
    RecordedAlarms alarms_{rig_.journal};
    NoLookup none_;
    MonitorEnv env_{rig_.model,  rig_.settings, rig_.sound, rig_.sms,
                    rig_.logger, service_,      alarms_};
    MonitorEnv aheadEnv_{rig_.model,  rig_.settings, rig_.sound, rig_.sms,
                         rig_.logger, none_,         alarms_};
};

struct FillCase {
    const char* what;
    std::vector<Answer> answers;  // processed in turn
    std::vector<std::string> failing{};
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.what; }

// Many customers: some share addresses, some log in from the watched place or the exempt
// address; `from` numbers them so that a later answer can add new ones.
Answer crowd(int from, int count) {
    Answer out;
    for (int i = from; i < from + count; ++i) {
        const std::string n = std::to_string(i);
        const std::string ip =
            i % 7 == 0    ? "1.1.1.5"
            : i % 11 == 0 ? kExempt
            : i % 5 == 0  ? "2.2." + std::to_string(i % 3) + ".9"
                          : "3.3." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
        out.push_back({"c" + n, "客户" + n, ip});
    }
    return out;
}

Answer joined(Answer a, const Answer& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class OnlinePlacesAhead : public ::testing::TestWithParam<FillCase> {};

// Rows, log lines, sounds, SMS and alarms come exactly as when every place is asked for at its
// row, including a lookup that fails in the middle.
TEST_P(OnlinePlacesAhead, ProcessingIsTheSameAsLookingUpRowByRow) {
    const auto& c = GetParam();
    IpPlaceServer server(std::chrono::milliseconds(2));
    server.place("1.1.1.5", "山东省泰安市");
    server.place(kExempt, "移动");
    for (const auto& ip : c.failing) server.fail(ip);
    Monitor rowByRow(server.hostPort(), false);
    Monitor ahead(server.hostPort(), true);
    std::string lastError;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
        const Outcome expected = rowByRow.process(c.answers[i]);
        EXPECT_EQ(ahead.process(c.answers[i]), expected) << "answer " << i;
        lastError = expected.error;
    }
    // A failing address ends the last answer's processing.
    EXPECT_EQ(lastError.empty(), c.failing.empty()) << lastError;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnlinePlacesAhead,
    ::testing::Values(FillCase{.what = "first fill of a crowd", .answers = {crowd(1, 300)}},
                      FillCase{.what = "first fill failing in the middle",
                               .answers = {crowd(1, 300)},
                               .failing = {"3.3.0.119"}},
                      FillCase{.what = "first fill failing in the shared group",
                               .answers = {crowd(1, 300)},
                               .failing = {"2.2.1.9"}},
                      FillCase{.what = "one customer on an empty list", .answers = {crowd(7, 1)}},
                      FillCase{.what = "new customers after the fill",
                               .answers = {crowd(1, 100), joined(crowd(1, 100), crowd(500, 60)),
                                           joined(crowd(20, 60), crowd(500, 80))}},
                      FillCase{.what = "update failing at a new customer",
                               .answers = {crowd(1, 100), joined(crowd(1, 100), crowd(500, 60)),
                                           joined(crowd(1, 100), crowd(500, 60))},
                               .failing = {"3.3.2.103"}},
                      FillCase{.what = "fill after the list emptied",
                               .answers = {crowd(1, 50), {}, crowd(30, 90)}}),
    NameByWhat());

}  // namespace
}  // namespace vantrell::testing

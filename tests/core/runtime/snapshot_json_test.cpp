// The snapshot's JSON text is written straight from the model; it stays byte for byte what a
// nlohmann document of the same content dumps, whatever bytes the back office's texts hold.

#include <ostream>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/monitor/control_names.h"
#include "core/monitor/figures.h"
#include "core/runtime/snapshot.h"
#include "support/case_name.h"

namespace vantrell {
namespace {

// The snapshot as a document tree gives it: the layout the file has always had.
std::string treeSnapshot(const MonitorModel& model, const ActivityRecord& activity, bool stale) {
    // nlohmann::json objects keep their keys sorted, so labels and lists come out in key order
    // rather than insertion order, and snapshotJson has to match that order byte for byte.
    nlohmann::json j;
    j["labels"] = nlohmann::json::object();
    for (const auto& f : figureTable()) j["labels"][f.name] = model.text(f.id);
    j["lists"] = nlohmann::json::object();
    for (const auto& [name, list] : model.lists()) {
        auto rows = nlohmann::json::array();
        for (const auto& row : list.rows) {
            // Each row becomes one array: the caption first, then its sub-items in their order.
            auto r = nlohmann::json::array({row.caption});
            for (const auto& s : row.subItems) r.push_back(s);
            rows.push_back(std::move(r));
        }
        j["lists"][name] = std::move(rows);
    }
    j["sounds"] = activity.sounds;
    j["sms"] = activity.sms;
    j["log"] = activity.log;
    j["stale"] = stale;
    // Indent of 1 with spaces and ensure_ascii off, so non-ASCII bytes pass through unescaped. The
    // replace handler puts U+FFFD in place of each invalid UTF-8 sequence instead of throwing,
    // which the invalid-byte cases rely on.
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct TextCase {
    const char* what;
    std::string text;
};

// Lets gtest print a case by its label instead of the raw, possibly invalid bytes of its text.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class SnapshotJsonText : public ::testing::TestWithParam<TextCase> {};

// The text goes everywhere a text can stand: a figure, a row's caption and sub-item, the
// activity record.
TEST_P(SnapshotJsonText, IsWrittenAsTheDocumentTreeWritesIt) {
    const std::string& t = GetParam().text;
    MonitorModel model;
    model.setText(Figure::Online, t);
    // The same text serves as the caption and as two of four sub-items, with an empty sub-item
    // between them, so escaping is checked at several positions in one row.
    model.list(control::kOnlineList).rows.push_back({t, {"a", t, "", t}});
    // A row with no sub-items in another list checks an array that holds only the caption.
    model.list(control::kCustomerFundsList).rows.push_back({"1", {}});
    ActivityRecord activity;
    activity.addLogLine(t);
    activity.addLogLine("next");
    activity.addSound(t);
    // Both values of stale are compared, since the flag is written after every other field.
    for (const bool stale : {false, true}) {
        EXPECT_EQ(snapshotJson(model, activity, stale), treeSnapshot(model, activity, stale));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SnapshotJsonText,
    ::testing::Values(TextCase{"empty", ""}, TextCase{"plain ASCII", "新客户登陆:张三[1.2.3.4]"},
                      TextCase{"quote and backslash", "a\"b\\c"},
                      TextCase{"control bytes", std::string("t\tn\nr\rb\bf\fz\x01\x1f")},
                      TextCase{"NUL byte", std::string("a\0b", 3)}, TextCase{"DEL byte", "a\x7f"},
                      TextCase{"invalid lead byte",
                               "a\xff"
                               "b"},
                      TextCase{"truncated sequence", "\xe4\xb8"},
                      TextCase{"lone continuation", "\x80x"}, TextCase{"overlong form", "\xc0\xaf"},
                      TextCase{"surrogate", "\xed\xa0\x80"},
                      TextCase{"above U+10FFFF", "\xf4\x90\x80\x80"},
                      TextCase{"four-byte character", "\xf0\x9f\x98\x80"},
                      TextCase{"replacement character", "\xef\xbf\xbd"},
                      TextCase{"invalid byte before a quote", "\xfe\"\\\n"}),
    testing::NameByWhat{});

// Random bytes, mostly printable, in every place: the two texts agree on each.
TEST(SnapshotJson, RandomTextsAreWrittenAsTheDocumentTreeWritesThem) {
    // The fixed seed 7 makes all 200 rounds repeat exactly, so a failing round can be run again.
    std::mt19937 random(7);
    const auto randomText = [&] {
        // Each text has 0 to 11 bytes. About six in ten are printable ASCII from 0x20 to 0x7e and
        // the rest are any byte, so control bytes and invalid UTF-8 turn up often.
        std::string s(random() % 12, ' ');
        for (auto& c : s) {
            const auto r = random() % 10;
            c = static_cast<char>(r < 6 ? 0x20 + random() % 0x5f : random() % 256);
        }
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        MonitorModel model;
        for (const auto& f : figureTable()) model.setText(f.id, randomText());
        // Each list gets 0 to 3 rows, and each row gets 0 to 4 sub-items.
        for (const auto& [name, list] : model.lists()) {
            auto& rows = model.list(name).rows;
            for (auto n = random() % 4; n > 0; --n) {
                ListRow row{randomText(), {}};
                for (auto k = random() % 5; k > 0; --k) row.subItems.push_back(randomText());
                rows.push_back(std::move(row));
            }
        }
        ActivityRecord activity;
        // Only SMS texts are added, so the log and sound arrays stay empty and the empty-array
        // form is compared too.
        for (auto n = random() % 3; n > 0; --n) activity.addSms(randomText());
        // Stale alternates between rounds. ASSERT stops at the first mismatch and names its round.
        ASSERT_EQ(snapshotJson(model, activity, round % 2 == 0),
                  treeSnapshot(model, activity, round % 2 == 0))
            << "round " << round;
    }
}

}  // namespace
}  // namespace vantrell

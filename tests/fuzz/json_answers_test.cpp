/*
 * Feeds malformed server answers for tasks 0, 1, 5 and 6 through the answer parser and then the
 * processors, and checks which of four outcomes each answer ends in. run parses the answer with a
 * fresh context and catches any exception. It then hands the result to a ResultHandler set up by
 * registerProcessors and reads the outcome from the journal lines that this handling added. Every
 * case gets its own ProcessorRig. Task 0 cases first receive a valid two-customer answer.
 */
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/collect/answer_parser.h"
#include "core/monitor/processors/processor_table.h"
#include "core/monitor/result_handler.h"
#include "support/processor_rig.h"

namespace vantrell {
namespace {

// How an answer ended: the poll failed in the parse, the processor failed (the result handler
// logged it), the processor handled it, or the task delivered nothing.
enum class Outcome { ParseFails, ProcessorFails, Handled, Nothing };

// Lets googletest print an Outcome by name in failure messages. The enum value indexes the array,
// so the names must stay in the enum's declaration order.
void PrintTo(Outcome o, std::ostream* os) {
    constexpr const char* kNames[] = {"ParseFails", "ProcessorFails", "Handled", "Nothing"};
    *os << kNames[static_cast<int>(o)];
}

struct Case {
    const char* name;
    int task;
    std::string answer;
    Outcome outcome;
};

// Wraps inner in depth brackets on each side, so nested(3, "1") is "[[[1]]]". The cases use depths
// of hundreds of thousands and expect the parse to fail.
std::string nested(int depth, const std::string& inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Builds a task 0 answer that claims one record, with element as its only data entry. The element
// is inserted verbatim, so it can be a non-object such as 42.
std::string online(const std::string& element) {
    return R"({"pageInfo":{"totalRecords":1},"data":[)" + element + "]}";
}

// A previous answer with two customers fills the list, so a bad answer meets the update path.
const std::string kTwoOnline =
    R"({"pageInfo":{"totalRecords":2},"data":[)"
    R"({"traderid":"100001","tradername":"张三","traderip":"1.2.3.4"},)"
    R"({"traderid":"100002","tradername":"李四","traderip":"5.6.7.8"}]})";

// The UTF-8 byte order mark. Cases prepend it to otherwise valid answers and expect them to be
// handled.
const std::string kBom = "\xEF\xBB\xBF";
// A two-byte lead followed by a byte that cannot continue it, which makes any text containing it
// invalid UTF-8.
const std::string kBadUtf8 = "\xC3\x28";

Outcome run(testing::ProcessorRig& rig, int task, const std::string& answer) {
    ParseContext ctx;
    std::optional<TaskResult> parsed;
    try {
        // Any exception derived from std::exception counts as ParseFails, whatever its type.
        parsed = parseAnswer(task, answer, ctx);
    } catch (const std::exception&) {
        return Outcome::ParseFails;
    }
    // An empty result is the Nothing outcome, as with task 5 and zero records.
    if (!parsed) return Outcome::Nothing;
    // Notes the journal length so that only events from this handling are inspected. For task 0
    // the priming run has already added its own lines.
    const auto logged = rig.journal.events.size();
    ResultHandler handler(rig.logger);
    registerProcessors(handler, rig.env);
    handler.handle(std::move(*parsed));
    // Any log line added here counts as a processor failure, except lines starting with 新客户登陆.
    // Event kinds other than log lines are ignored.
    for (auto i = logged; i < rig.journal.events.size(); ++i) {
        const auto& e = rig.journal.events[i];
        // The handler's log line of a failed processor is the exception text.
        if (e.starts_with("log:") && !e.starts_with("log:新客户登陆"))
            return Outcome::ProcessorFails;
    }
    // Also reached when the handling logged nothing, so a processor that ignores bad data without
    // logging counts as Handled.
    return Outcome::Handled;
}

TEST(JsonAnswers, MalformedAnswersEndInTheirFailureRule) {
    using enum Outcome;
    // Each case pairs a task and a raw answer body with the expected outcome. For example,
    // traderip "a.b.c.d" passes the parse but makes the processor fail, while totalRecords 1e400
    // already fails in the parse.
    const Case cases[] = {
        // Task 0: customers on line.
        {"t0 number where a string is read", 0,
         online(R"({"traderid":100003,"tradername":7,"traderip":"9.9.9.9"})"), Handled},
        {"t0 address is a number", 0, online(R"({"traderid":"100003","traderip":12345})"), Handled},
        {"t0 members null", 0, online(R"({"traderid":null,"tradername":null,"traderip":null})"),
         Handled},
        {"t0 members objects", 0,
         online(R"({"traderid":{"a":1},"tradername":[1],"traderip":{"b":2}})"), Handled},
        {"t0 element not an object", 0, online("42"), Handled},
        {"t0 missing data", 0, R"({"pageInfo":{"totalRecords":1}})", ParseFails},
        {"t0 data null", 0, R"({"pageInfo":{"totalRecords":1},"data":null})", ParseFails},
        {"t0 data object", 0, R"({"pageInfo":{"totalRecords":1},"data":{}})", ParseFails},
        {"t0 totalRecords a text", 0, R"({"pageInfo":{"totalRecords":"x"},"data":[]})", Handled},
        {"t0 totalRecords huge", 0, R"({"pageInfo":{"totalRecords":1e400},"data":[]})", ParseFails},
        {"t0 address not a number", 0, online(R"({"traderid":"100003","traderip":"a.b.c.d"})"),
         ProcessorFails},
        {"t0 address past 64 bits", 0,
         online(R"({"traderid":"100003","traderip":"99999999999999999999.1.1.1"})"),
         ProcessorFails},
        {"t0 deep nesting in a member", 0, online(R"({"traderid":)" + nested(200000, "1") + "}"),
         ParseFails},
        {"t0 deep nesting as the answer", 0, nested(500000, ""), ParseFails},
        {"t0 invalid UTF-8", 0, online(R"({"traderid":")" + kBadUtf8 + R"("})"), ParseFails},
        {"t0 BOM", 0, kBom + kTwoOnline, Handled},
        {"t0 not JSON", 0, "<html>登录</html>", ParseFails},
        {"t0 empty", 0, "", ParseFails},
        // Task 1: the position summary, a bare array.
        {"t1 numbers where strings are read", 1,
         R"([{"id":5,"envenpricebuy":"x","buyqty":null,"netqty":"y","netloss":true}])",
         ProcessorFails},
        {"t1 elements not objects", 1, R"([1,"a",null,[]])", ProcessorFails},
        {"t1 members objects", 1, R"([{"id":{},"buyqty":{"a":1},"netqty":[2]}])", ProcessorFails},
        {"t1 huge numbers", 1,
         R"([{"id":"现货白银15kg","buyqty":1e308,"netqty":-1e308,"netloss":1e308}])", Handled},
        {"t1 integer past 64 bits", 1,
         R"([{"id":"现货白银15kg","netqty":123456789012345678901234567890}])", Handled},
        {"t1 not an array", 1, R"({"data":[]})", ParseFails},
        {"t1 deep nesting", 1, nested(300000, "{}"), ParseFails},
        {"t1 BOM", 1, kBom + "[]", Handled},
        {"t1 invalid UTF-8", 1, "[\"" + kBadUtf8 + "\"]", ParseFails},
        // Task 5: the exposure figures.
        {"t5 members of every type", 5,
         R"({"pageInfo":{"totalRecords":1},"data":[{"lastbalance":null,"balance":{"a":[1]},"riskrate":true}]})",
         Handled},
        {"t5 first element not an object", 5, R"({"pageInfo":{"totalRecords":1},"data":["x"]})",
         Handled},
        {"t5 no records", 5, R"({"pageInfo":{"totalRecords":0}})", Nothing},
        {"t5 records but empty data", 5, R"({"pageInfo":{"totalRecords":1},"data":[]})",
         ParseFails},
        {"t5 huge numbers", 5,
         R"({"pageInfo":{"totalRecords":1},"data":[{"lastbalance":1.7976931348623157e308,"balance":-0.0,"riskrate":18446744073709551615}]})",
         Handled},
        {"t5 deep nesting in a member", 5,
         R"({"pageInfo":{"totalRecords":1},"data":[{"balance":)" + nested(200000, "") + "}]}",
         ParseFails},
        // Task 6: the position details.
        {"t6 numbers where strings are read", 6,
         R"({"pageInfo":{"totalRecords":1},"data":[{"id":1,"customname":2,"holdprice":"x","holdqty":3.5,"bsFlag":7}]})",
         Handled},
        {"t6 members null", 6,
         R"({"pageInfo":{"totalRecords":1},"data":[{"id":null,"holdprice":null,"holdqty":null,"commodityname":null}]})",
         Handled},
        {"t6 elements not objects", 6, R"({"pageInfo":{"totalRecords":2},"data":[null,[]]})",
         Handled},
        {"t6 data a text", 6, R"({"pageInfo":{"totalRecords":1},"data":"[]"})", ParseFails},
        {"t6 BOM", 6, kBom + R"({"pageInfo":{"totalRecords":0}})", Handled},
    };
    // Failures carry the case name, and a mismatch prints every journal event of that case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig per case keeps journal events and earlier answers from carrying over between
        // cases.
        testing::ProcessorRig rig;
        if (c.task == 0) {
            // The priming answer must itself be handled, or the case's outcome would not test the
            // update path. ASSERT_EQ ends the whole test here, not just this case.
            ASSERT_EQ(run(rig, 0, kTwoOnline), Outcome::Handled);
        }
        EXPECT_EQ(run(rig, c.task, c.answer), c.outcome)
            << ::testing::PrintToString(rig.journal.events);
    }
}

}  // namespace
}  // namespace vantrell

#include "core/collect/task_catalogue.h"

#include <chrono>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/collect/task_requests.h"

namespace vantrell {
namespace {

using namespace std::chrono_literals;

// The nine workers in the order they start, with their pause and answer encoding; the log name
// and whether their answers keep the figures fresh.
TEST(TaskCatalogue, TheNineTasksInStartOrder) {
    struct Row {
        int index;
        const char* logName;
        std::chrono::milliseconds pause;
        AnswerEncoding encoding;
        bool fresh;
    };
    constexpr auto kUtf8 = AnswerEncoding::Utf8;
    constexpr auto kGb = AnswerEncoding::Gb18030;
    const Row expected[] = {
        {20, "客户开户", 1800000ms, kGb, false}, {1, "持仓汇总", 1000ms, kUtf8, true},
        {6, "持仓明细", 1000ms, kUtf8, true},    {5, "会员头寸", 1000ms, kUtf8, true},
        {22, "行情", 1000ms, kGb, true},         {0, "在线客户", 1000ms, kUtf8, true},
        {23, "出入金", 1000ms, kGb, true},       {30, "月度资金", 3600000ms, kGb, false},
        {10, "客户资金", 1000ms, kGb, true},
    };
    ASSERT_EQ(std::size(expected), kTaskCatalogue.size());
    for (std::size_t i = 0; i < kTaskCatalogue.size(); ++i) {
        const TaskInfo& t = kTaskCatalogue[i];
        const Row& e = expected[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(taskIndex(t.task), e.index);
        EXPECT_STREQ(t.logName, e.logName);
        EXPECT_EQ(t.pause, e.pause);
        EXPECT_EQ(t.answerEncoding, e.encoding);
        EXPECT_EQ(t.countsTowardFreshness, e.fresh);
        EXPECT_EQ(findTask(e.index), &t);
        EXPECT_EQ(&taskInfo(t.task), &t);
        EXPECT_EQ(taskLogName(e.index), e.logName);
    }
}

// A task added to the catalogue must get a request, and a number outside it none.
TEST(TaskCatalogue, EveryTaskHasARequestAndOnlyThose) {
    const LocalDateTime now{2024, 3, 15, 13, 45, 30};
    std::set<std::string> urls;
    for (const TaskInfo& t : kTaskCatalogue) {
        const TaskRequest r = buildTaskRequest(taskIndex(t.task), "http", "h", "A", now);
        EXPECT_FALSE(r.url.empty()) << taskIndex(t.task);
        EXPECT_FALSE(joinParams(r.params).empty()) << taskIndex(t.task);
        urls.insert(r.url);
    }
    EXPECT_EQ(urls.size(), kTaskCatalogue.size());  // no two tasks ask the same page
    for (const int outside : {-1, 2, 7, 21, 31}) {
        EXPECT_EQ(findTask(outside), nullptr) << outside;
        EXPECT_TRUE(buildTaskRequest(outside, "http", "h", "A", now).url.empty()) << outside;
        EXPECT_EQ(taskLogName(outside), "任务" + std::to_string(outside));
    }
}

}  // namespace
}  // namespace vantrell

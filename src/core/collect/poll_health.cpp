#include "core/collect/poll_health.h"

#include "core/base/text_codec.h"
#include "core/collect/task_catalogue.h"

namespace vantrell {

bool looksLikeLoginPage(std::string_view answer) {
    return answer.find("type=\"password\"") != std::string_view::npos ||
           answer.find("type='password'") != std::string_view::npos ||
           answer.find("type=password") != std::string_view::npos;
}

std::string answerFault(std::string_view body, AnswerEncoding encoding) {
    for (const char c : body) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7f) return "应答不是文本";
    }
    if (encoding == AnswerEncoding::Utf8 && !isValidUtf8(body)) return "应答不是 UTF-8 编码";
    return {};
}

std::string PollHealth::taskName(int index) { return taskLogName(index); }

void PollHealth::onPoll(int index, const std::string& error, std::int64_t nowMs) {
    std::string line;
    {
        std::lock_guard lock(mutex_);
        bool& failing = failing_[index];
        if (error.empty()) {
            const TaskInfo* task = findTask(index);
            if (task && task->countsTowardFreshness) lastAnswer_ = nowMs;
            if (failing) line = taskName(index) + "采集已恢复";
            failing = false;
            expired_.erase(index);
        } else if (error == kLoginPageError) {
            failing = true;
            // Other tasks answering do not end the expiry: only this task answering again.
            if (expired_.empty()) line = "会话已过期，请重新登录";
            expired_.insert(index);
        } else if (!failing) {
            failing = true;
            line = taskName(index) + "采集失败:" + error;
        }
    }
    if (!line.empty()) logger_.log(line);
}

std::optional<std::int64_t> PollHealth::lastAnswerMs() const {
    std::lock_guard lock(mutex_);
    return lastAnswer_;
}

}  // namespace vantrell

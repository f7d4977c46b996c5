/*
 * Classifies raw poll answers as binary or text. It also keeps per-task poll outcomes under one
 * mutex, so any worker thread can report. onPoll turns changes of state into single log lines, and
 * readers ask whether the session has expired and when the last fresh answer came.
 */
#include "core/collect/poll_health.h"

#include <cctype>
#include <string>

#include "core/base/text_codec.h"
#include "core/collect/task_catalogue.h"

namespace vantrell {

namespace {

bool isBinaryType(std::string_view contentType) {
    // Only the media type before any ";" counts, lowercased and with blanks removed, so "Image/PNG
    // ; charset=x" becomes "image/png".
    std::string type(contentType.substr(0, contentType.find(';')));
    for (auto& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::erase_if(type, [](char c) { return c == ' ' || c == '\t'; });
    for (const std::string_view prefix : {"image/", "audio/", "video/", "font/"})
        if (type.starts_with(prefix)) return true;
    for (const std::string_view t : {"application/octet-stream", "application/zip",
                                     "application/gzip", "application/x-gzip", "application/pdf"})
        if (type == t) return true;
    return false;
}

}  // namespace

std::string answerFault(std::string_view body, std::string_view contentType) {
    if (body.find('\0') != std::string_view::npos || isBinaryType(contentType))
        return "应答不是文本";
    return {};
}

std::string PollHealth::taskName(int index) { return taskLogName(index); }

void PollHealth::onPoll(int index, const std::string& error, std::int64_t nowMs) {
    std::string line;
    {
        // The line is built under the lock and written after the lock is released, so onPoll never
        // calls the logger while holding the mutex.
        std::lock_guard lock(mutex_);
        // A task seen for the first time starts as not failing.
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

bool PollHealth::sessionExpired() const {
    std::lock_guard lock(mutex_);
    return !expired_.empty();
}

std::optional<std::int64_t> PollHealth::lastAnswerMs() const {
    std::lock_guard lock(mutex_);
    return lastAnswer_;
}

}  // namespace vantrell

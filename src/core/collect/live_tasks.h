#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "core/collect/answer_parser.h"
#include "core/collect/session.h"
#include "core/collect/task_table.h"
#include "core/settings/settings_store.h"

namespace vantrell {

// The task table of a running monitor: requests go to the back office of this moment, and
// task 10's parser sees the on-line customers that the main thread last published.
class LiveTasks : public TaskTable {
  public:
    explicit LiveTasks(const SettingsStore& settings) : settings_(settings) {}

    void setBackOffice(BackOffice bo);
    BackOffice backOffice() const;
    // Main thread, after each update of the on-line list.
    void publishOnline(std::unordered_set<std::string> customerNumbers);
    // The customer numbers last published.
    std::shared_ptr<const std::unordered_set<std::string>> publishedOnline() const;

    TaskRequest buildTaskRequest(int index, const std::string& aid) override;
    std::optional<TaskResult> parseAnswer(int index, std::string_view page) override;
    bool parsesGb18030(int index, std::string_view bytes) override;
    std::optional<TaskResult> parseGb18030Answer(int index, std::string_view bytes) override;

  private:
    ParseContext parseContext() const;
    const SettingsStore& settings_;
    mutable std::mutex mutex_;
    BackOffice backOffice_;
    std::shared_ptr<const std::unordered_set<std::string>> online_ =
        std::make_shared<const std::unordered_set<std::string>>();
};

}  // namespace vantrell

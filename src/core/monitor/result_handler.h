#pragma once

#include <functional>
#include <tuple>
#include <utility>
#include <variant>

#include "core/base/logger.h"
#include "core/collect/task_results.h"

namespace vantrell {

// The main thread's handler of handed-over results: dispatches a result by its type to the
// processor of its task, writes a processor's error to the log, and always disposes of the
// result.
class ResultHandler {
  public:
    template <class Result>
    using Processor = std::function<void(Result&)>;

    explicit ResultHandler(Logger& logger) : logger_(logger) {}

    // Sets the processor of one task's results: on<OnlineResult>([](OnlineResult& r) {…}).
    template <class Result>
    void on(Processor<Result> processor) {
        std::get<Processor<Result>>(processors_) = std::move(processor);
    }
    // A result whose type has no processor is only disposed of.
    void handle(TaskResult result);

  private:
    template <class Variant>
    struct ProcessorsOf;
    template <class... Results>
    struct ProcessorsOf<std::variant<Results...>> {
        using Type = std::tuple<Processor<Results>...>;
    };

    Logger& logger_;
    ProcessorsOf<TaskResult>::Type processors_;
};

}  // namespace vantrell

/*
 * Sends each result to the processor stored for its variant type, skipping types with none. Every
 * exception is caught and logged, so one processor's failure never stops later results from being
 * handled.
 */
#include "core/monitor/result_handler.h"

#include <exception>
#include <type_traits>

namespace vantrell {

void ResultHandler::handle(TaskResult result) {
    std::visit(
        [this](auto& r) {
            const auto& processor = std::get<Processor<std::decay_t<decltype(r)>>>(processors_);
            if (!processor) return;
            try {
                processor(r);
            } catch (const std::exception& e) {
                logger_.log(e.what());
            } catch (...) {
                logger_.log("unknown error");
            }
        },
        result);
}

}  // namespace vantrell

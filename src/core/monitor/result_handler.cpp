#include "core/monitor/result_handler.h"

#include <exception>

namespace vantrell {

void ResultHandler::handle(int index, std::unique_ptr<PollRecord> record) {
    const auto it = processors_.find(index);
    if (it == processors_.end() || !record) return;
    try {
        it->second(*record);
    } catch (const std::exception& e) {
        logger_.log(e.what());
    } catch (...) {
        logger_.log("unknown error");
    }
}

}  // namespace vantrell

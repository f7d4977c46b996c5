/*
 * Returns a string member in place and stores any other member's converted text in a deque, whose
 * elements stay put as it grows.
 */
#include "core/monitor/row_index.h"

#include "core/monitor/processor_text.h"

namespace vantrell {

std::string_view MemberViews::operator()(const nlohmann::json& obj, std::string_view key) {
    if (obj.is_object()) {
        const auto it = obj.find(key);
        if (it != obj.end() && it->is_string()) return it->get_ref<const std::string&>();
    }
    return converted_.emplace_back(memberText(obj, key));
}

}  // namespace vantrell

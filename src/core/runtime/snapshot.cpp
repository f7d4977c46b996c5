#include "core/runtime/snapshot.h"

#include <nlohmann/json.hpp>

namespace vantrell {

std::string snapshotJson(const MonitorModel& model, const ActivityRecord& activity) {
    nlohmann::json j;
    j["labels"] = nlohmann::json::object();
    for (const auto& [name, label] : model.labels()) j["labels"][name] = label.text;
    j["lists"] = nlohmann::json::object();
    for (const auto& [name, list] : model.lists()) {
        auto rows = nlohmann::json::array();
        for (const auto& row : list.rows) {
            auto r = nlohmann::json::array({row.caption});
            for (const auto& s : row.subItems) r.push_back(s);
            rows.push_back(std::move(r));
        }
        j["lists"][name] = std::move(rows);
    }
    j["sounds"] = activity.sounds;
    j["sms"] = activity.sms;
    j["log"] = activity.log;
    // Texts from the back office may hold invalid UTF-8; never fail the snapshot on them.
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vantrell

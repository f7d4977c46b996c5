#include "core/runtime/snapshot.h"

#include <nlohmann/json.hpp>

#include "core/monitor/figures.h"

namespace vantrell {

namespace {

void keepLast(std::deque<std::string>& record, std::string entry) {
    record.push_back(std::move(entry));
    while (record.size() > ActivityRecord::kKept) record.pop_front();
}

}  // namespace

void ActivityRecord::addSound(std::string file) { keepLast(sounds, std::move(file)); }

void ActivityRecord::addSms(std::string text) { keepLast(sms, std::move(text)); }

void ActivityRecord::addLogLine(std::string line) { keepLast(log, std::move(line)); }

std::string snapshotJson(const MonitorModel& model, const ActivityRecord& activity, bool stale) {
    nlohmann::json j;
    j["labels"] = nlohmann::json::object();
    for (const auto& f : figureTable()) j["labels"][f.name] = model.text(f.id);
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
    j["stale"] = stale;
    // Texts from the back office may hold invalid UTF-8; never fail the snapshot on them.
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SnapshotWriter::changed() {
    pending_ = true;
    tick();
}

void SnapshotWriter::tick() {
    if (pending_ && (!written_ || now_() - last_ >= std::chrono::seconds(1))) writeNow();
}

void SnapshotWriter::flush() {
    if (pending_ || !written_) writeNow();
}

void SnapshotWriter::writeNow() {
    pending_ = false;
    written_ = true;
    last_ = now_();
    write_();
}

}  // namespace vantrell

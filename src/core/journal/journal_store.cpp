#include "core/journal/journal_store.h"

namespace vantrell {

long long JournalStore::acknowledge(const std::vector<long long>& ids, const std::string& at,
                                    const std::string& by, const std::string& outcome,
                                    const std::string& note) {
    AlarmAction a;
    a.at = at;
    a.by = by;
    a.action = kActionAcknowledge;
    a.outcome = outcome;
    a.note = note;
    return handle(ids, a);
}

}  // namespace vantrell

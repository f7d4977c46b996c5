#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/monitor/monitor_model.h"

namespace vantrell {

// One answer row: its texts in sub-item order.
using RowTexts = std::vector<std::string>;

// Appends a row whose caption is the list's row count after appending.
void appendRow(ListState& list, const RowTexts& row);

// Deletes, keeping the order of the others, every list row whose key (sub-item keyItem) is the
// key of none of the incoming rows.
void removeMissing(ListState& list, const std::vector<const RowTexts*>& incoming,
                   std::size_t keyItem);

// For each incoming row in order: every list row with its key gets sub-items 0 to
// updateCount - 1 replaced by the incoming row's; when none has it, the row is appended and
// onAppend runs for it before the next incoming row is looked at. Rows appended here are
// found by later incoming rows with the same key. Linear in the list and the answer.
void updateOrAppend(ListState& list, const std::vector<const RowTexts*>& incoming,
                    std::size_t keyItem, std::size_t updateCount,
                    const std::function<void(const RowTexts&)>& onAppend);

}  // namespace vantrell

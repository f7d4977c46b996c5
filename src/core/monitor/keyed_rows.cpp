/*
 * Keeps a list's rows in step with an answer by key. removeMissing drops rows whose key is gone
 * from the answer, and updateOrAppend rewrites or appends the rest. The key is one sub-item, and a
 * row too short to have it has the empty key. updateOrAppend finds rows through a RowIndex built
 * over the current row order, so the index must be rebuilt whenever that order may change.
 */
#include "core/monitor/keyed_rows.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vantrell {
namespace {

// Transparent, so the map can be searched with a string_view without building a std::string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::string_view keyOf(const std::vector<std::string>& items, std::size_t keyItem) {
    return keyItem < items.size() ? std::string_view(items[keyItem]) : std::string_view();
}

// The list rows by key: the first row of each key, and for each row the next one with its key.
class RowIndex {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Walking from the last row, each add puts its row in front, so each key's chain runs in
    // ascending row order: rows 0 and 2 with key "a" give first 0, then next 2.
    RowIndex(const ListState& list, std::size_t keyItem) {
        first_.reserve(list.rows.size());
        for (std::size_t i = list.rows.size(); i-- > 0;)
            add(i, keyOf(list.rows[i].subItems, keyItem));
    }
    // Adds row i in front of the rows already held for its key.
    void add(std::size_t i, std::string_view key) {
        // next_ grows filled with kNone, so a row that starts a key also ends its chain.
        if (next_.size() <= i) next_.resize(i + 1, kNone);
        auto [it, inserted] = first_.try_emplace(std::string(key), i);
        if (!inserted) {
            next_[i] = it->second;
            it->second = i;
        }
    }
    std::size_t first(std::string_view key) const {
        auto it = first_.find(key);
        return it == first_.end() ? kNone : it->second;
    }
    std::size_t next(std::size_t i) const { return next_[i]; }

  private:
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> first_;
    std::vector<std::size_t> next_;
};

}  // namespace

void appendRow(ListState& list, const RowTexts& row) {
    list.rows.push_back(ListRow{std::to_string(list.rows.size() + 1), row});
}

// The set's views point into the incoming rows, which must outlive the erase.
void removeMissing(ListState& list, const std::vector<const RowTexts*>& incoming,
                   std::size_t keyItem) {
    std::unordered_set<std::string_view> keys;
    keys.reserve(incoming.size());
    for (const auto* row : incoming) keys.insert(keyOf(*row, keyItem));
    std::erase_if(list.rows,
                  [&](const ListRow& r) { return !keys.contains(keyOf(r.subItems, keyItem)); });
}

void updateOrAppend(ListState& list, const std::vector<const RowTexts*>& incoming,
                    std::size_t keyItem, std::size_t updateCount,
                    const std::function<void(const RowTexts&)>& onAppend) {
    RowIndex index(list, keyItem);
    for (const auto* in : incoming) {
        const std::string_view key = keyOf(*in, keyItem);
        std::size_t i = index.first(key);
        if (i == RowIndex::kNone) {
            appendRow(list, *in);
            // The new row becomes its key's first row, so a later incoming row with the same key
            // updates it instead of appending again.
            index.add(list.rows.size() - 1, key);
            if (onAppend) {
                onAppend(*in);
                // An alarm's wait keeps the window live: a header click may have re-sorted.
                index = RowIndex(list, keyItem);
            }
            continue;
        }
        // Only the first n sub-items are written and later ones are kept. With updateCount 3, a
        // 5-item answer row and a 2-item list row, the list row is resized to 3 and all three are
        // replaced.
        const std::size_t n = std::min(updateCount, in->size());
        // Every list row sharing the key is updated, not just the first.
        for (; i != RowIndex::kNone; i = index.next(i)) {
            auto& items = list.rows[i].subItems;
            if (items.size() < n) items.resize(n);
            std::copy_n(in->begin(), n, items.begin());
        }
    }
}

}  // namespace vantrell

#pragma once

#include <deque>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

namespace vantrell {

// Texts of answer members as views, for matching rows by key without copying: a JSON string is
// viewed in place, any other member is converted once (as memberText does) and kept here. The
// views live as long as the answer and this object.
class MemberViews {
  public:
    std::string_view operator()(const nlohmann::json& obj, std::string_view key);

  private:
    std::deque<std::string> converted_;
};

// Key sets and maps for one answer's row matching, their nodes drawn from one arena that is
// released at once when the answer is done.
class KeyArena {
  public:
    using Set = std::pmr::unordered_set<std::string_view>;
    template <class V>
    using Map = std::pmr::unordered_map<std::string_view, V>;

    Set set(std::size_t expected) {
        Set s(&pool_);
        s.reserve(expected);
        return s;
    }
    template <class V>
    Map<V> map(std::size_t expected) {
        Map<V> m(&pool_);
        m.reserve(expected);
        return m;
    }

  private:
    std::pmr::monotonic_buffer_resource pool_;
};

}  // namespace vantrell

#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrell::sim {

// Percent-decoding; "+" becomes a blank when plusIsSpace.
std::string urlDecode(std::string_view text, bool plusIsSpace = true);

// The fields of a query text or form body, decoded, in their order. Read from the raw text so
// that the answer does not depend on the request's Content-Type.
class FormParams {
  public:
    FormParams() = default;
    explicit FormParams(std::string_view text) { add(text); }
    void add(std::string_view text);

    bool has(const std::string& name) const;
    // The first value of name, or fallback.
    std::string get(const std::string& name, const std::string& fallback = {}) const;
    // The first value that reads as an integer, or fallback.
    int getInt(const std::string& name, int fallback) const;

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace vantrell::sim

#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantrell {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The palette is named like Qt's colours (colors::red), not like other constants.
// NOLINTBEGIN(readability-identifier-naming)
namespace colors {
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb green{0, 128, 0};
inline constexpr Rgb blue{0, 0, 255};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb yellow{255, 255, 0};
}  // namespace colors
// NOLINTEND(readability-identifier-naming)

// One value label of the monitoring page.
struct LabelState {
    std::string text;
    Rgb color = colors::black;
    int fontSize = 8;  // points
    bool bold = false;
    friend bool operator==(const LabelState&, const LabelState&) = default;
};

// One list-view row: the caption (column 0) and the sub-items (column i + 1 shows sub-item i;
// sub-items beyond the last column hold keys).
struct ListRow {
    std::string caption;
    std::vector<std::string> subItems;
    friend bool operator==(const ListRow&, const ListRow&) = default;
};

// How a sortable list is ordered: the column last clicked and the direction flag that each
// click inverts.
struct SortState {
    int column = 0;
    bool flag = false;
};

struct ListState {
    std::vector<ListRow> rows;
    SortState sort;
};

// Every figure and list of the monitoring page, by control name. The processors write here;
// the window and the headless snapshot read it. Main thread only.
class MonitorModel {
  public:
    // A model holding every label and list of the monitoring page at its initial state.
    MonitorModel();

    LabelState& label(std::string_view name);  // throws std::out_of_range for unknown names
    const LabelState& label(std::string_view name) const;
    const std::string& text(std::string_view name) const { return label(name).text; }
    void setText(std::string_view name, std::string text);
    void setColor(std::string_view name, Rgb color);
    void setFontSize(std::string_view name, int points);

    ListState& list(std::string_view name);  // throws std::out_of_range for unknown names
    const ListState& list(std::string_view name) const;
    // Marks a list changed; call after editing its rows through list().
    void touchList(std::string_view name);

    const std::map<std::string, LabelState, std::less<>>& labels() const { return labels_; }
    const std::map<std::string, ListState, std::less<>>& lists() const { return lists_; }

    // Names changed since the last call, for the window's repaint.
    std::set<std::string> takeDirtyLabels();
    std::set<std::string> takeDirtyLists();

  private:
    std::map<std::string, LabelState, std::less<>> labels_;
    std::map<std::string, ListState, std::less<>> lists_;
    std::set<std::string> dirtyLabels_, dirtyLists_;
};

}  // namespace vantrell

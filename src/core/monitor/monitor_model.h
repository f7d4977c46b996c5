#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/monitor/colors.h"
#include "core/monitor/figures.h"

namespace vantrell {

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

// This month's figures before today, from the month's customer funds report; unknown until
// the report has been read.
struct MonthHistory {
    std::optional<double> fees;
    std::optional<double> profit;  // the member's side: 0 - the customers' P&L
};

// Every figure and list of the monitoring page: figures by id, lists by control name. The
// processors write here; the window and the headless snapshot read it. Main thread only.
class MonitorModel {
  public:
    using Labels = std::array<LabelState, kFigureCount>;

    // A model holding every figure and list of the monitoring page at its initial state.
    MonitorModel();

    const LabelState& label(Figure figure) const { return labels_[index(figure)]; }
    const std::string& text(Figure figure) const { return label(figure).text; }
    void setText(Figure figure, std::string text);
    void setColor(Figure figure, Rgb color);
    void setFontSize(Figure figure, int points);

    // The month's history, shown in the hidden labels MonthHistoryFees and MonthHistoryProfit
    // as the general number format writes it; the fields hold the numbers as shown there.
    const MonthHistory& monthHistory() const { return monthHistory_; }
    void setMonthHistory(double fees, double profit);

    ListState& list(std::string_view name);  // throws std::out_of_range for unknown names
    const ListState& list(std::string_view name) const;
    // Marks a list changed; call after editing its rows through list().
    void touchList(std::string_view name);

    const Labels& labels() const { return labels_; }
    const std::map<std::string, ListState, std::less<>>& lists() const { return lists_; }

    // Figures and lists changed since the last call, for the window's repaint.
    std::set<Figure> takeDirtyLabels();
    std::set<std::string> takeDirtyLists();

  private:
    static std::size_t index(Figure figure) { return static_cast<std::size_t>(figure); }
    template <class T>
    void change(Figure figure, T LabelState::*field, T value);

    Labels labels_;
    MonthHistory monthHistory_;
    std::map<std::string, ListState, std::less<>> lists_;
    std::set<Figure> dirtyLabels_;
    std::set<std::string> dirtyLists_;
};

}  // namespace vantrell

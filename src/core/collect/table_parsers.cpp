#include "core/collect/table_parsers.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/base/marker_find.h"
#include "core/base/text_codec.h"
#include "core/base/text_ops.h"
#include "core/collect/markup_scan.h"

namespace vantrell {
namespace {

using namespace markup;

// Cell markers of the customer-funds table. R4 has no blank after the semicolon.
constexpr std::string_view kL4 = "<td style=\"text-align:left; \"  width=\"4%\"   >";
constexpr std::string_view kL6 = "<td style=\"text-align:left; \"  width=\"6%\"   >";
constexpr std::string_view kR6 = "<td style=\"text-align:right; \"  width=\"6%\"   >";
constexpr std::string_view kR4 = "<td style=\"text-align:right;\"  width=\"4%\"   >";

// The summary row of the transfers page (task 23).
constexpr std::string_view kTransfersSummary = "<tr height=\"22\" align=center>";

// Advancing by 20 leaves the position inside the marker just found: the next search for the
// same marker finds the next cell, and the first ">" ends the current cell's tag.
constexpr std::size_t kCellStep = 20;

constexpr std::size_t kFundsColumns = 13;

// A whole number as plain decimal digits (no exponent, no "-0").
std::string wholeText(double v) {
    v += 0.0;
    if (std::abs(v) < 9.0e15) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v)).ptr;
        return std::string(buf, end);
    }
    return formatFixed(v, 0);
}

// The cell number at the next R6 cell: its text cut before the first ".".
std::string nextAmount(std::string_view& s) {
    advancePast(s, kR6, kCellStep);
    return getInt(cellText(s));
}

std::string nextTitle(std::string_view& s, std::string_view marker) {
    advancePast(s, marker, kCellStep);
    return std::string(titleAt(s));
}

// The rows of a table body with their remainder as the last piece, so that a consumer that
// reads all pieces but the last always gets every row.
std::vector<std::string> rowPiecesWithRemainder(const TableRows& t) {
    std::vector<std::string> pieces;
    if (t.empty) return pieces;
    pieces.reserve(t.rows.size() + 1);
    for (const auto row : t.rows) pieces.emplace_back(row);
    pieces.emplace_back(t.remainder);
    return pieces;
}

// The customer funds of the table's rows; rowText gives a row's text from its piece of the page.
template <class RowText>
CustomerFundsResult fundsOfRows(const std::optional<TableRows>& table, const ParseContext& ctx,
                                RowText rowText) {
    CustomerFundsResult r;
    if (!table) return r;
    const TableRows& t = *table;
    if (t.empty) throw std::runtime_error("the customer funds table body is empty");

    std::vector<double>& sum = r.totals;
    sum.assign(kFundsColumns, 0.0);
    r.rows.reserve(t.rows.size());
    const double threshold = toNumber(ctx.largeFundsLevel) * 10000;
    const auto* online = ctx.online.get();

    for (const std::string_view piece : t.rows) {
        std::string_view s = rowText(piece);
        std::vector<std::string> row(kFundsColumns);
        row[11] = nextTitle(s, kL4);
        row[12] = nextTitle(s, kL6);
        row[0] = nextTitle(s, kL6);
        row[1] = nextAmount(s);
        row[2] = nextAmount(s);
        sum[0] += toNumber(row[2]);
        row[4] = nextAmount(s);
        const double closed = toNumber(row[4]);
        sum[9] += closed;
        row[5] = nextAmount(s);
        const double holding = toNumber(row[5]);
        row[3] = wholeText(closed + holding);
        sum[10] += holding;
        row[6] = nextAmount(s);
        sum[4] += toNumber(row[6]);
        row[7] = nextAmount(s);
        const double margin = toNumber(row[7]);
        sum[1] += margin;
        if (margin != 0) sum[3] += 1;
        row[8] = nextAmount(s);
        sum[2] += toNumber(row[8]);
        advancePast(s, kR6, kCellStep);  // frozen margin
        advancePast(s, kR6, kCellStep);  // frozen fee
        row[9] = nextAmount(s);
        row[10] = nextTitle(s, kR4);

        const double equity = toNumber(row[9]);
        if (equity > 1000) sum[6] += 1;
        sum[7] += equity;
        if (online && online->contains(row[12])) {
            if (equity > threshold) {
                sum[11] += 1;
                sum[12] += equity;
            }
            sum[8] += equity;
        }
        r.rows.push_back(std::move(row));
    }
    return r;
}

}  // namespace

CustomerFundsResult parseCustomerFunds(std::string_view page, const ParseContext& ctx) {
    return fundsOfRows(tableRows(page), ctx, [](std::string_view piece) { return piece; });
}

// The markers that cut the page into rows ("<tbody", "</tr>", "</tbody>") are ASCII and start
// with "<", which no GB18030 sequence holds and which ends any sequence begun before it: they
// stand at the same places in the bytes as in the decoded text, and each row's bytes decode to
// the row's text.
CustomerFundsResult parseCustomerFundsGb18030(std::string_view bytes, const ParseContext& ctx) {
    std::string text;
    return fundsOfRows(tableRows(bytes), ctx, [&text](std::string_view piece) {
        text = gb18030ToUtf8(piece);
        return std::string_view(text);
    });
}

AccountsResult parseCustomerAccounts(std::string_view page) {
    if (!hasTableBody(page)) return {};
    const std::string body = removeAll(tableBody(page), "\t");
    return {rowPiecesWithRemainder(splitRows(body))};
}

std::optional<MonthlyFundsResult> parseMonthlyFunds(std::string_view page) {
    const std::optional<TableRows> table = tableRows(page);
    if (!table) return std::nullopt;
    return MonthlyFundsResult{rowPiecesWithRemainder(*table)};
}

TransfersResult parseMoneyInfo(std::string_view page) {
    constexpr std::string_view kTr = "<tr  align=center onclick=\"selectTr();\">";
    constexpr std::string_view kM = "<td class=\"underLine\" align=\"center\">";
    constexpr std::string_view kR = "<td class=\"underLine\" align=\"right\">";

    TransfersResult r;
    std::vector<std::string_view> records;
    if (findMarker(page, kTr) != std::string_view::npos)
        records = splitPieces(getSubstr(page, kTr, "<tr height=\"100%\">"), kTr);

    for (const auto piece : splitPieces(getSubstr(page, kTransfersSummary, "</tr>"), "<td"))
        r.summaryCells.emplace_back(piece);

    const auto value = [](std::string_view s) {
        return removeAll(getSubstr(s, ">", "</td>"), "&nbsp;");
    };
    r.records.reserve(records.size());
    for (std::string_view s : records) {
        std::vector<std::string> row(6);
        advancePast(s, kM, 20);  // the first centred cell
        advancePast(s, kM, 10);
        row[0] = value(s);  // time
        advancePast(s, kM, 10);
        row[5] = value(s);  // record key
        advancePast(s, kM, 10);
        advancePast(s, kM, 10);
        advancePast(s, kM, 10);
        row[1] = value(s);  // name
        advancePast(s, kM, 10);
        advancePast(s, kR, 10);
        row[3] = value(s);  // amount
        advancePast(s, kM, 10);
        row[2] = value(s);  // type
        advancePast(s, kM, 10);
        row[4] = value(s);  // status
        r.records.push_back(std::move(row));
    }
    return r;
}

bool hasTransfersSummary(std::string_view page) {
    return findMarker(page, kTransfersSummary) != std::string_view::npos;
}

QuoteResult parseQuote(std::string_view page) {
    std::string_view s = page;
    const auto font = [&] {
        advancePast(s, "<font", 5);
        return trimControl(getSubstr(s, ">", "</font>"));
    };
    const auto cell = [&](std::string_view marker) {
        advancePast(s, marker, 11);
        return trimControl(getSubstr(s, ">", "</td>"));
    };
    QuoteResult r;
    r.buyPrice = font();
    r.sellPrice = font();
    r.high = cell("width=\"13%\"   >");
    r.low = cell("width=\"13%\"   >");
    r.time = cell("width=\"20%\"   >");
    return r;
}

}  // namespace vantrell

/*
 * Renders the transfer list page. transfersBetween picks the transfers of a date range, newest
 * first. renderTransfers writes them as a plain table, followed by a totals table and a page line.
 * This page builds its own table markup with underLine cells and a radio button per row, instead
 * of using ecTable.
 */
#include <algorithm>

#include "pages.h"
#include "sim_figures.h"

namespace vantrell::sim {
namespace {

const std::string kCentre = "<td class=\"underLine\" align=\"center\">";
const std::string kRight = "<td class=\"underLine\" align=\"right\">";

std::string maskedAccount(const std::string& no) {
    // The last four characters are kept after a fixed prefix, and a value shorter than four is
    // kept whole. For example, 13812345678 becomes 6222****5678.
    return "6222****" + no.substr(no.size() >= 4 ? no.size() - 4 : 0);
}

}  // namespace

std::vector<const SimTransfer*> transfersBetween(const SimState& s, const std::string& from,
                                                 const std::string& to) {
    std::vector<const SimTransfer*> r;
    for (const auto& t : s.transfers) {
        // The day is the first 10 characters of the time, compared as yyyy-mm-dd text.
        const std::string day = t.time.substr(0, 10);
        // An empty from or to leaves that end of the range open, so two empty bounds take every
        // transfer.
        if ((from.empty() || day >= from) && (to.empty() || day <= to)) r.push_back(&t);
    }
    // Times compare as text, newest first, and equal times keep their stored order.
    std::stable_sort(r.begin(), r.end(),
                     [](const SimTransfer* a, const SimTransfer* b) { return a->time > b->time; });
    return r;
}

std::string renderTransfers(const SimState& s, const std::string& from, const std::string& to,
                            int pageSize) {
    const auto all = transfersBetween(s, from, to);
    double in = 0, out = 0;
    int inCount = 0, outCount = 0;
    // Totals cover every transfer in the range, not only the rows shown. Failed transfers are
    // still listed but count in neither the sums nor the counts.
    for (const auto* t : all) {
        if (t->failed) continue;
        (t->deposit ? in : out) += t->amount;
        ++(t->deposit ? inCount : outCount);
    }

    std::string b =
        "<form name=\"frm\" action=\"/member/bankInterface/moneyInfo/list.jsp\" "
        "method=\"post\">\r\n"
        "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
        "class=\"table2_style\">\r\n"
        "<tr class=\"tableHeader\" align=center>\r\n"
        "<td>&nbsp;</td><td>时间</td><td>流水号</td><td>银行</td><td>交易商代码</td>"
        "<td>账户名称</td><td>银行账号</td><td>金额</td><td>类型</td><td>状态</td><td>发起方</"
        "td>\r\n"
        "</tr>\r\n";
    // A negative page size shows no rows.
    const std::size_t n = std::min(all.size(), static_cast<std::size_t>(std::max(pageSize, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        const auto& t = *all[i];
        const auto& c = s.customers[t.customer];
        b += "<tr  align=center onclick=\"selectTr();\">\r\n";
        b += "\t" + kCentre + "<input type=\"radio\" name=\"ck\" value=\"" + t.key + "\"></td>\r\n";
        b += "\t" + kCentre + t.time + "&nbsp;</td>\r\n";
        b += "\t" + kCentre + t.key + "</td>\r\n";
        b += "\t" + kCentre + t.bank + "</td>\r\n";
        b += "\t" + kCentre + c.no + "</td>\r\n";
        b += "\t" + kCentre + htmlEscape(c.name) + "</td>\r\n";
        // The bank account column shows the customer's phone number, masked.
        b += "\t" + kCentre + maskedAccount(c.phone) + "</td>\r\n";
        b += "\t" + kRight + money(t.amount) + "&nbsp;</td>\r\n";
        b += "\t" + kCentre + (t.deposit ? "入金" : "出金") + "</td>\r\n";
        b += "\t" + kCentre + (t.failed ? "失败" : "成功") + "</td>\r\n";
        // The initiator follows the row position, not any field of the transfer: bank on every
        // third row starting with the first, trader on the rest.
        b += "\t" + kCentre + (i % 3 == 0 ? "银行" : "交易商") + "</td>\r\n";
        b += "</tr>\r\n";
    }
    b += "<tr height=\"100%\"><td colspan=\"11\">&nbsp;</td></tr>\r\n</table>\r\n";
    b += "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
         "class=\"table2_style\">\r\n"
         "<tr height=\"22\" align=center>\r\n"
         "\t<td class=\"underLine\" colspan=\"2\">合计</td>\r\n"
         "\t<td class=\"underLine\">入金笔数:" +
         std::to_string(inCount) +
         "</td>\r\n"
         "\t<td class=\"underLine\">出金笔数:" +
         std::to_string(outCount) +
         "</td>\r\n"
         "\t<td class=\"underLine\" align=\"right\">入金共计:" +
         money(in) +
         "元&nbsp;</td>\r\n"
         "\t<td class=\"underLine\" align=\"right\">出金共计:" +
         money(out) +
         "元&nbsp;</td>\r\n"
         "\t<td class=\"underLine\" align=\"right\">出入金差值:" +
         money(in - out) +
         "元&nbsp;</td>\r\n"
         "</tr>\r\n</table>\r\n";
    // The page line gives the full count, the requested page size and always page 1.
    b += "<div class=\"page\">共" + std::to_string(all.size()) + "条 每页" +
         std::to_string(pageSize) + "条 第1页</div>\r\n</form>\r\n";
    return pageFrame("出入金查询", b);
}

}  // namespace vantrell::sim

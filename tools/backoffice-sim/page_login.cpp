/*
 * Renders the pages around the lists: the login form, the frame page shown after login with its
 * menu, and a financial calendar. The login and frame pages declare GBK like the list pages. The
 * calendar declares UTF-8 and uses plain lower-case markup. The frame page's menu loads each list
 * into a single iframe and passes the session id along with every request.
 */
#include <cstdio>

#include "pages.h"
#include "sim_clock.h"

namespace vantrell::sim {

std::string renderLoginPage(const std::string& error) {
    // In the style of older back offices: upper-case tags, unquoted values and a form name of
    // its own. A client knows the page by its password field, not by its spelling.
    std::string b =
        "<div class=\"login\" style=\"width:420px;margin:120px auto;\">\r\n"
        "<h2>会员管理系统</h2>\r\n"
        "<FORM NAME=memberLogin ID=memberLogin ACTION=/member/logon.jsp METHOD=POST>\r\n";
    // The error line appears only for a non-empty message, which is escaped first.
    if (!error.empty())
        b += "<div class=\"error\" style=\"color:red\">" + htmlEscape(error) + "</div>\r\n";
    b +=
        "<TABLE>\r\n"
        "<TR><TD>用户名:</TD><TD><INPUT TYPE=TEXT ID=username NAME=username VALUE=\"\"></TD></TR>\r\n"
        "<TR><TD>密&nbsp;&nbsp;码:</TD><TD><INPUT CLASS=pwd ID=password NAME=password "
        "TYPE=PASSWORD VALUE=\"\"></TD></TR>\r\n"
        "<TR><TD></TD><TD><INPUT TYPE=SUBMIT ID=logonButton VALUE=\"登 录\"></TD></TR>\r\n"
        "</TABLE>\r\n</FORM>\r\n"
        "<p class=\"hint\">演示账号 demo / demo</p>\r\n</div>\r\n";
    // The login page builds its own head, without the list pages' stylesheet and script, instead
    // of using pageFrame.
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 "
           "Transitional//EN\">\r\n<html>\r\n<head>\r\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">\r\n"
           "<title>会员管理系统登录</title>\r\n</head>\r\n<body>\r\n" +
           b + "</body>\r\n</html>\r\n";
}

std::string renderSurfacePage(const std::string& aid, const std::string& user) {
    // The session id and user name are written into script variables. openMenu appends AUsessionId
    // to each menu URL with ? or &, depending on whether the URL already has a query; for example,
    // list.action becomes list.action?AUsessionId=X for session id X.
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 "
           "Transitional//EN\">\r\n<html>\r\n<head>\r\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">\r\n"
           "<title>会员管理系统</title>\r\n"
           "<script type=\"text/javascript\">\r\n"
           "var AUsessionId='" +
           aid +
           "';\r\n"
           "var currentUser='" +
           htmlEscape(user) +
           "';\r\n"
           "function openMenu(url){ document.getElementById('mainFrame').src = url + "
           "(url.indexOf('?') < 0 ? '?' : '&') + 'AUsessionId=' + AUsessionId; }\r\n"
           "</script>\r\n</head>\r\n<body>\r\n"
           "<div id=\"top\">欢迎您, " +
           htmlEscape(user) +
           " | <a href=\"/member/logout.action\">退出</a></div>\r\n"
           "<ul id=\"menu\">\r\n"
           "<li><a href=\"#\" "
           "onclick=\"openMenu('/member/query/queryCustomerFundSearch/"
           "list.action')\">客户资金查询</a></li>\r\n"
           "<li><a href=\"#\" "
           "onclick=\"openMenu('/member/account/customer/customerList.action')\">客户管理</a></"
           "li>\r\n"
           "<li><a href=\"#\" "
           "onclick=\"openMenu('/member/tradeManage/offerBrand/list.action')\">商品报价</a></"
           "li>\r\n"
           "<li><a href=\"#\" "
           "onclick=\"openMenu('/member/bankInterface/moneyInfo/list.jsp')\">出入金查询</a></"
           "li>\r\n"
           "<li><a href=\"#\" "
           "onclick=\"openMenu('/member/report/customerFunds/"
           "customerFundsReportQuery.action')\">客户资金报表</a></li>\r\n"
           "</ul>\r\n"
           "<iframe id=\"mainFrame\" name=\"mainFrame\" width=\"100%\" height=\"600\" "
           "frameborder=\"0\"></iframe>\r\n"
           "</body>\r\n</html>\r\n";
}

std::string renderCalendar(const LocalDateTime& now) {
    // The six events are fixed and the same on every day. Only the heading's date follows now, and
    // the previous and expected values are always --.
    static const char* const kEvents[][3] = {
        {"09:30", "中国", "CPI年率"},           {"14:00", "德国", "GDP季率"},
        {"17:00", "欧元区", "ZEW经济景气指数"}, {"20:30", "美国", "初请失业金人数"},
        {"22:00", "美国", "成屋销售总数"},      {"02:00", "美国", "美联储利率决议"}};
    std::string rows;
    // Event texts are written unescaped.
    for (const auto& e : kEvents) {
        rows += std::string("<tr><td>") + e[0] + "</td><td>" + e[1] + "</td><td>" + e[2] +
                "</td><td>--</td><td>--</td></tr>\n";
    }
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>财经日历</title>\n"
           "</head>\n<body>\n<h3>财经日历 " +
           formatDate(now) +
           "</h3>\n"
           "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n"
           "<tr><th>时间</th><th>国家/地区</th><th>指标</th><th>前值</th><th>预期</th></tr>\n" +
           rows + "</table>\n</body>\n</html>\n";
}

}  // namespace vantrell::sim

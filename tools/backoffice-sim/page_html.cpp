/*
 * Builds the back office's page markup from plain strings: htmlEscape for text, ecCell and
 * ecTitledCell for cells, ecRow to join cells into a row, ecTable to wrap rows with the header
 * row, form and toolbar, and pageFrame for the whole document. Callers nest them in that order:
 * cells into rows, rows into a table, and the table into a frame. The CR LF line ends, tabs and
 * double spaces are part of the text each function writes.
 */
#include "page_html.h"

#include "pages.h"

namespace vantrell::sim {

// Only the four characters that can end a tag or a double-quoted attribute are replaced; single
// quotes pass through. The result therefore fits element text and double-quoted attribute values.
// An empty input gives an empty string.
std::string htmlEscape(const std::string& text) {
    std::string r;
    for (char ch : text) {
        switch (ch) {
            case '&':
                r += "&amp;";
                break;
            case '<':
                r += "&lt;";
                break;
            case '>':
                r += "&gt;";
                break;
            case '"':
                r += "&quot;";
                break;
            default:
                r += ch;
        }
    }
    return r;
}

std::string ecCell(const std::string& style, const std::string& width, const std::string& content) {
    // Neither style, width nor content is escaped, so callers pass markup or text they have
    // already escaped.
    return "<td style=\"" + style + "\"  width=\"" + width + "\"   >" + content + "</td>";
}

std::string ecTitledCell(const std::string& style, const std::string& width,
                         const std::string& title, const std::string& content) {
    // Only the title is escaped here; content goes in as given markup.
    return "<td style=\"" + style + "\"  width=\"" + width + "\"  title=\"" + htmlEscape(title) +
           "\">" + content + "</td>";
}

std::string padded(const std::string& value) { return "\r\n\t\t\t" + value + "\r\n\t\t"; }

std::string ecRow(bool odd, const std::string& attributes, const std::vector<std::string>& cells) {
    // The class name follows the flag alone, so each caller decides which row index counts as odd.
    const std::string cls = odd ? "odd" : "even";
    std::string r = "<tr class=\"" + cls + "\" " + attributes +
                    " onmouseover=\"ECSideUtil.lightRow(this);\" "
                    "onmouseout=\"ECSideUtil.unlightRow(this);\" >\r\n";
    // Each cell goes on its own line, indented by two tabs.
    for (const auto& c : cells) r += "\t\t" + c + "\r\n";
    r += "\t</tr>\r\n";
    return r;
}

std::string ecTable(const std::string& formAction, const std::vector<std::string>& headers,
                    const std::string& rows, std::size_t totalRows) {
    std::string r = "<form id=\"ec\" name=\"ec\" action=\"" + formAction +
                    "\" method=\"post\" style=\"margin:0px;\">\r\n"
                    "<div class=\"ecMainPanel\" id=\"ec_main_content\">\r\n"
                    "<table id=\"ec_table\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
                    "class=\"tableRegion\" width=\"100%\">\r\n"
                    "<thead id=\"ec_table_head\">\r\n<tr>\r\n";
    // Header texts are written unescaped.
    for (const auto& h : headers) r += "\t<td class=\"tableHeader\">" + h + "</td>\r\n";
    r += "</tr>\r\n</thead>\r\n<tbody id=\"ec_table_body\" >\r\n" + rows +
         "\t</tbody>\r\n</table>\r\n";
    // The toolbar shows totalRows as the record count and always page 1, whatever number of rows
    // the body holds.
    r += "<div class=\"toolbar\">共" + std::to_string(totalRows) +
         "条记录 第1页</div>\r\n</div>\r\n</form>\r\n";
    return r;
}

std::string pageFrame(const std::string& title, const std::string& body) {
    // The frame declares GBK in its meta tag and links the list stylesheet and table script. The
    // title goes in unescaped.
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 "
           "Transitional//EN\">\r\n<html>\r\n<head>\r\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">\r\n<title>" +
           title +
           "</title>\r\n<link rel=\"stylesheet\" href=\"/member/skinstyle/default/css/mgr/"
           "memberadmin/module.css\" type=\"text/css\"/>\r\n"
           "<script type=\"text/javascript\" src=\"/member/public/js/ecside.js\"></script>\r\n"
           "</head>\r\n<body>\r\n" +
           body + "</body>\r\n</html>\r\n";
}

}  // namespace vantrell::sim

#include "core/collect/login_page.h"

#include <algorithm>

#include "core/collect/answer_parser.h"

namespace vantrell {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view lower) {
    return a.size() == lower.size() &&
           std::equal(a.begin(), a.end(), lower.begin(),
                      [](char x, char y) { return lowerAscii(x) == y; });
}

// The first `lower` (written in lower case) in s at or after `from`, in any letter case.
std::size_t findNoCase(std::string_view s, std::string_view lower, std::size_t from = 0) {
    if (from > s.size()) return std::string_view::npos;
    const auto it =
        std::search(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(), lower.begin(),
                    lower.end(), [](char x, char y) { return lowerAscii(x) == y; });
    return it == s.end() ? std::string_view::npos : static_cast<std::size_t>(it - s.begin());
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The first tag `<name` (name in lower case) at or after `from`: "<name" followed by a blank,
// "/" or ">", so that "<formula" is no form. npos when there is none.
std::size_t findTag(std::string_view s, std::string_view lowerOpen, std::size_t from = 0) {
    for (auto p = findNoCase(s, lowerOpen, from); p != std::string_view::npos;
         p = findNoCase(s, lowerOpen, p + 1)) {
        const std::size_t end = p + lowerOpen.size();
        if (end == s.size() || isBlank(s[end]) || s[end] == '/' || s[end] == '>') return p;
    }
    return std::string_view::npos;
}

// True when the attributes of a tag, from just after its name, give type="password". Values
// are read as a browser reads them, so a "type=password" inside another attribute's quoted
// value does not count.
bool typeIsPassword(std::string_view s) {
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < s.size() && isBlank(s[i])) ++i;
    };
    while (true) {
        while (i < s.size() && (isBlank(s[i]) || s[i] == '/')) ++i;
        if (i >= s.size() || s[i] == '>') return false;
        const std::size_t nameStart = i;
        while (i < s.size() && !isBlank(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=') ++i;
        const std::string_view name = s.substr(nameStart, i - nameStart);
        skipBlanks();
        if (i >= s.size() || s[i] != '=') {
            if (name.empty()) ++i;  // a stray character: step over it
            continue;
        }
        ++i;
        skipBlanks();
        std::string_view value;
        if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
            const auto close = s.find(s[i], i + 1);
            const std::size_t end = close == std::string_view::npos ? s.size() : close;
            value = s.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const std::size_t valueStart = i;
            while (i < s.size() && !isBlank(s[i]) && s[i] != '>') ++i;
            value = s.substr(valueStart, i - valueStart);
        }
        if (equalsNoCase(name, "type") && equalsNoCase(value, "password")) return true;
    }
}

constexpr std::string_view kLogonPage = "logon.jsp";

}  // namespace

bool holdsPasswordForm(std::string_view html) {
    constexpr std::string_view kForm = "<form";
    constexpr std::string_view kInput = "<input";
    // Each form up to its "</form>", or to the end of the text for a form left open; the
    // text between forms is no form's.
    for (auto form = findTag(html, kForm); form != std::string_view::npos;) {
        const auto close = findNoCase(html, "</form", form);
        const std::string_view body = html.substr(
            form, close == std::string_view::npos ? std::string_view::npos : close - form);
        for (auto input = findTag(body, kInput); input != std::string_view::npos;
             input = findTag(body, kInput, input + kInput.size()))
            if (typeIsPassword(body.substr(input + kInput.size()))) return true;
        if (close == std::string_view::npos) return false;
        form = findTag(html, kForm, close);
    }
    return false;
}

std::string_view urlPath(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        url.remove_prefix(scheme + 3);
        const auto slash = url.find_first_of("/?#");
        url.remove_prefix(slash == std::string_view::npos ? url.size() : slash);
    }
    url = url.substr(0, url.find_first_of("?#"));
    return url.empty() ? std::string_view("/") : url;
}

bool isLoginAddress(std::string_view url, std::string_view loginPath) {
    const std::string_view path = urlPath(url);
    const std::string_view last = path.substr(path.rfind('/') + 1);
    if (equalsNoCase(last, kLogonPage)) return true;
    return !loginPath.empty() && loginPath != "/" && path == loginPath;
}

bool isLoginAnswer(int index, std::string_view page, std::string_view finalUrl,
                   std::string_view loginPath) {
    if (!finalUrl.empty() && isLoginAddress(finalUrl, loginPath)) return true;
    return !holdsTaskData(index, page) && holdsPasswordForm(page);
}

}  // namespace vantrell

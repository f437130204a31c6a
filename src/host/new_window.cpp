/*
 * Sorts the address of a requested window by its scheme and, for web addresses, by its host. The
 * host is cut out of the text and compared with the identity domains, which come from the
 * environment or the build and are normalised to the same lower-case form. Schemes outside a short
 * fixed list are refused.
 */
#include "host/new_window.hpp"

#include <cctype>
#include <cstdlib>

#ifndef BRISKO_IDENTITY_DOMAINS
#define BRISKO_IDENTITY_DOMAINS ""
#endif

namespace brisko {

namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
// 127 can be.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
std::string schemeOf(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view s = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(s[0]))) return {};
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  return lower(s);
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Pieces are trimmed of spaces and outer dots, and empty ones dropped: " .Example.com., b.org"
// gives "example.com" and "b.org".
std::vector<std::string> splitDomains(std::string_view list) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= list.size()) {
    size_t j = list.find(',', i);
    if (j == std::string_view::npos) j = list.size();
    std::string d = lower(list.substr(i, j - i));
    while (!d.empty() && std::isspace(static_cast<unsigned char>(d.front()))) d.erase(d.begin());
    while (!d.empty() && (std::isspace(static_cast<unsigned char>(d.back())) || d.back() == '.')) d.pop_back();
    while (!d.empty() && d.front() == '.') d.erase(d.begin());
    if (!d.empty()) out.push_back(std::move(d));
    i = j + 1;
  }
  return out;
}

}  // namespace

std::string urlHost(std::string_view url) {
  const auto start = url.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view rest = url.substr(start + 3);
  // Cut before looking for "@", so one in the path is not taken for user info. Browsers read a
  // backslash as a slash here, so it ends the host too.
  rest = rest.substr(0, rest.find_first_of("/?#\\"));
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  // An IPv6 address contains colons, so it is taken up to its bracket before the port is cut:
  // "[::1]:80" gives "[::1]".
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    return lower(rest.substr(0, close == std::string_view::npos ? rest.size() : close + 1));
  }
  rest = rest.substr(0, rest.find(':'));
  std::string host = lower(rest);
  if (!host.empty() && host.back() == '.') host.pop_back();  // "example.com." is example.com
  return host;
}

// `domains` must be lower case without a leading dot, as identityDomains() returns them. The added
// "." keeps "badexample.com" from matching "example.com".
NewWindowDecision decideNewWindow(std::string_view url, const std::vector<std::string>& domains) {
  const std::string scheme = schemeOf(url);
  if (scheme == "http" || scheme == "https") {
    const std::string host = urlHost(url);
    for (const auto& d : domains)
      if (!host.empty() && (host == d || endsWith(host, "." + d))) return {NewWindowAction::OpenInApp, scheme};
  }
  static constexpr std::string_view kExternal[] = {"http", "https", "mailto", "tel", "whatsapp", "upi"};
  for (std::string_view s : kExternal)
    if (scheme == s) return {NewWindowAction::OpenExternally, scheme};
  return {NewWindowAction::Refuse, scheme};
}

// A variable that is set replaces the build's list entirely; the two are not merged.
std::vector<std::string> identityDomains() {
  if (const char* env = std::getenv("BRISKO_IDENTITY_DOMAINS")) return splitDomains(env);
  return splitDomains(BRISKO_IDENTITY_DOMAINS);
}

}  // namespace brisko

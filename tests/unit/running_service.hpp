#pragma once
// Test helper: the real brisko-service started on a free loopback port with
// its own data and mail folders, and a small client that asks it through
// the program's own HTTP client.
#include <dirent.h>

#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/json.hpp"
#include "host_process.hpp"
#include "platform/http/http_client.hpp"

namespace brisko::testing {

inline std::string fileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RunningService {
 public:
  // `tokenSeconds`: how long its identity tokens last; `threads`: its server threads.
  explicit RunningService(const std::filesystem::path& dir, int tokenSeconds = 3600, int threads = 4)
      : data_(dir / "service"), mail_(dir / "mail"),
        process_({BRISKO_SERVICE_BINARY, "--port", "0", "--data-dir", data_.string(), "--mail-dir", mail_.string(),
                  "--threads", std::to_string(threads), "--token-seconds", std::to_string(tokenSeconds)}) {
    const std::string line = process_.readLine().value_or("");
    const std::string prefix = "brisko-service listening on ";
    if (line.rfind(prefix, 0) == 0) base_ = line.substr(prefix.size());
  }
  const std::string& base() const { return base_; }
  const std::filesystem::path& dataDir() const { return data_; }

  // The mails sent so far, oldest first.
  std::vector<Json> mails() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(mail_, ec)) {
      if (e.path().extension() == ".json" && e.path().filename().string()[0] != '.') files.push_back(e.path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
      auto key = [](const std::filesystem::path& p) {
        const std::string n = p.filename().string();
        const size_t dash = n.find('-');
        return std::pair(std::stoll(n.substr(0, dash)), std::stoll(n.substr(dash + 1)));
      };
      return key(a) < key(b);
    });
    std::vector<Json> out;
    for (const auto& f : files) out.push_back(parseJson(fileText(f)).value());
    return out;
  }
  // The 6-digit code of the latest code mail.
  std::string latestCode() const {
    auto all = mails();
    std::smatch m;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      const std::string subject = (*it)["subject"].get<std::string>();
      if (std::regex_search(subject, m, std::regex("code: ([0-9]{6})"))) return m[1];
    }
    return "";
  }
  // The token of the latest reset link.
  std::string latestResetToken() const {
    auto all = mails();
    std::smatch m;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      const std::string text = (*it)["text"].get<std::string>();
      if (std::regex_search(text, m, std::regex("/reset\\?token=([A-Za-z0-9_-]+)"))) return m[1];
    }
    return "";
  }

 private:
  std::filesystem::path data_, mail_;
  ChildProcess process_;
  std::string base_;
};

// Asks the service one request and waits for the answer.
struct ServiceAsk {
  boost::asio::io_context ioc;
  HttpClient web{ioc};
  std::string base;
  struct Answer {
    int status = 0;
    Json body;
  };
  Answer operator()(const std::string& method, const std::string& path, const std::string& body = "",
                    const std::string& bearer = "") {
    WebRequest r{method, base + path, {}, body};
    if (!bearer.empty()) r.headers.emplace_back("Authorization", "Bearer " + bearer);
    Answer a;
    web.send(std::move(r), std::chrono::seconds(20), [&](Result<WebResponse> res) {
      if (!res.ok()) return;
      a.status = res.value().status;
      auto parsed = parseJson(res.value().body);
      a.body = parsed.ok() ? parsed.value() : Json(res.value().body);
    });
    ioc.restart();
    ioc.run();
    return a;
  }
  Answer post(const std::string& path, const Json& body, const std::string& bearer = "") {
    return (*this)("POST", path, toJsonText(body), bearer);
  }
};

}  // namespace brisko::testing

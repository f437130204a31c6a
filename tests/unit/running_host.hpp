/*
 * Starts the program as a child process and talks to it over raw loopback sockets. RunningHost
 * picks a port and data folder, launches the binary and reads the token from the first line it
 * prints; get() and call() then build a request text, send it through roundTrip() and have
 * parseReply() split the answer. Every request opens its own connection and is read until the
 * other side closes it, so requests must ask for the connection to be closed.
 */
#pragma once
// Test helper: the real program started headless on a free port with a data
// folder, and plain HTTP requests to it over loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.hpp"

namespace brisko::testing {

// mkdtemp writes the final name over the six X's, so the template must be a writable string and
// not a literal.
inline std::filesystem::path makeTempDir(const char* tag) {
  std::string leaf = tag;
  leaf.append("-XXXXXX");
  std::string tmpl = (std::filesystem::temp_directory_path() / leaf).string();
  return ::mkdtemp(tmpl.data());
}

// A folder of a test's, removed when the test ends, however it ends.
struct Folder {
  std::filesystem::path path;
  ~Folder() {
    std::error_code ec;
    // The error_code form doesn't throw when the folder is missing or can't be removed, which
    // matters in a destructor.
    std::filesystem::remove_all(path, ec);
  }
};

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  // An ofstream doesn't create folders, so the parents are made first. An existing file is
  // overwritten.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Answers "" for a file that can't be opened, the same as for an empty one.
inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline uint16_t freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which lets the system pick a free one; getsockname then tells which. The
  // socket is closed again so that the program can bind that port.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

inline int connectTo(uint16_t port) {
  // Close-on-exec keeps a program started meanwhile from inheriting the socket and holding the
  // connection open. The caller closes it; -1 means that nothing accepted the connection.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // A read gives up after 10 seconds of silence, so a host that stops answering can't hang the
  // test run.
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

struct Reply {
  // Stays 0 when there was no connection or no complete header block.
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool has(const std::string& name) const { return headers.count(name) > 0; }
  // Look names up in lower case. A missing header gives "", so use has() to tell it from an empty
  // one.
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

inline Reply parseReply(const std::string& raw) {
  Reply r;
  const auto end = raw.find("\r\n\r\n");
  if (end == std::string::npos || raw.size() < 12) return r;
  // In "HTTP/1.1 200 OK" the status is the three characters from position 9, hence the check for
  // at least 12 characters.
  r.status = std::stoi(raw.substr(9, 3));
  std::istringstream head(raw.substr(0, end));
  std::string line;
  std::getline(head, line);
  while (std::getline(head, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A header sent more than once keeps only its last value.
    r.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
  }
  // Everything after the blank line, exactly as received; Content-Length isn't checked against it.
  r.body = raw.substr(end + 4);
  return r;
}

// Sends one request exactly as written (closing the connection after it) and
// reads the whole answer.
inline Reply roundTrip(uint16_t port, const std::string& request) {
  const int fd = connectTo(port);
  if (fd < 0) return {};
  (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string raw;
  char buf[8192];
  // Ends when the host closes the connection, or on an error or timeout; what has arrived by then
  // is still parsed.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) raw.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return parseReply(raw);
}

inline std::string requestText(const std::string& method, const std::string& target, const std::string& host,
                        const std::vector<std::string>& headers = {}, const std::string& body = "") {
  std::string r = method + " " + target + " HTTP/1.1\r\n";
  // An empty host leaves the header out altogether, so a test can send a request without one.
  if (!host.empty()) r += "Host: " + host + "\r\n";
  for (const auto& h : headers) r += h + "\r\n";
  // A POST states its length even when the body is empty.
  if (!body.empty() || method == "POST") r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  r += "Connection: close\r\n\r\n" + body;
  return r;
}

// One running copy of the program, headless, on a free port with its own data folder.
class RunningHost {
 public:
  // Pass `onPort` and `inDataDir` to start a host on a known port or on data that an earlier one
  // left. A folder passed in is never removed here.
  explicit RunningHost(const std::filesystem::path& staticDir, std::map<std::string, std::string> env = {},
                       std::optional<uint16_t> onPort = std::nullopt, std::optional<std::filesystem::path> inDataDir = std::nullopt)
      : port(onPort.value_or(freePort())),
        // Not value_or, which would make (and leave behind) a folder even when one is given.
        dataDir(inDataDir ? *inDataDir : makeTempDir("brisko-data")),
        ownDataDir(!inDataDir) {
    // Set after the caller's variables are taken, so `staticDir` wins over an entry of the same
    // name.
    env["TANDORA_STATIC_DIR"] = staticDir.string();
    process = std::make_unique<ChildProcess>(
        std::vector<std::string>{BRISKO_BINARY, "--headless", "--port", std::to_string(port), "--data-dir",
                                 dataDir.string()},
        env);
    // Waits for the first line of output. If it has no "#token=", the token stays empty and call()
    // sends an empty one; 7 is the length of that marker.
    addressLine = process->readLine().value_or("");
    const auto at = addressLine.find("#token=");
    if (at != std::string::npos) token = addressLine.substr(at + 7);
  }

  ~RunningHost() {
    // The child goes before its data folder is removed, not after as the member order would have
    // it.
    process.reset();
    std::error_code ec;
    if (ownDataDir) std::filesystem::remove_all(dataDir, ec);
  }
  RunningHost(const RunningHost&) = delete;
  RunningHost& operator=(const RunningHost&) = delete;

  std::string host() const { return "localhost:" + std::to_string(port); }
  std::string log() const { return readFile(dataDir / "tandora.log"); }

  // Sends no token, unlike call().
  Reply get(const std::string& target) const { return roundTrip(port, requestText("GET", target, host())); }
  Reply call(const std::string& body, const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> headers = {"Authorization: Bearer " + token, "Content-Type: application/json"};
    // Extra headers are added after the standard two and don't replace them.
    headers.insert(headers.end(), extra.begin(), extra.end());
    return roundTrip(port, requestText("POST", "/api/call", host(), headers, body));
  }

  // Keep port, dataDir and ownDataDir in this order: members are initialised as declared, and the
  // constructor's list follows it.
  uint16_t port;
  std::filesystem::path dataDir;
  bool ownDataDir;
  std::unique_ptr<ChildProcess> process;
  std::string addressLine;
  std::string token;
};

}  // namespace brisko::testing

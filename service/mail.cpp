/*
 * Hands a message on by turning it into one JSON file in a single folder. The file takes shape
 * under a hidden .part name and only then gets its final one; the clock and an atomic counter make
 * up that name, so parallel sends do not share a file.
 */
#include "service/mail.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace brisko::service {

FolderMailer::FolderMailer(std::string folder) : folder_(std::move(folder)) {
  // A folder that cannot be made raises nothing here; it shows later, as send() returning false
  // when its open fails.
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
}

bool FolderMailer::send(const MailMessage& m) {
  nlohmann::json doc = {{"to", m.to}, {"subject", m.subject}, {"text", m.text}};
  if (!m.html.empty()) doc["html"] = m.html;
  if (!m.replyTo.empty()) doc["replyTo"] = m.replyTo;
  if (!m.viaMailbox.empty()) doc["viaMailbox"] = m.viaMailbox;
  // With the replace handler, bytes that are not valid UTF-8 become a replacement character; the
  // default handler would throw.
  const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  const std::string name = std::to_string(ms) + "-" + std::to_string(seq_++) + ".json";
  const std::string part = folder_ + "/." + name + ".part";
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  // Renamed into place, so a reader never sees half a message.
  if (!written || ::rename(part.c_str(), (folder_ + "/" + name).c_str()) != 0) {
    ::unlink(part.c_str());
    return false;
  }
  return true;
}

}  // namespace brisko::service

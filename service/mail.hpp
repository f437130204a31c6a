#pragma once
// E-mail leaves the service through one sender. The stand-in writes each
// message as a JSON file into a mail folder (tests and a shop's own set-up
// read codes and links there); a real sender would hand it to a mail relay.
//
// Thread: send() may be called from any thread.
#include <atomic>
#include <mutex>
#include <string>

namespace brisko::service {

struct MailMessage {
  std::string to;
  std::string subject;
  std::string text;
  std::string html;
  std::string replyTo;
  std::string viaMailbox;  // the business's own mailbox it goes out through, if any
};

class MailSender {
 public:
  virtual ~MailSender() = default;
  // False when the message could not be handed on.
  virtual bool send(const MailMessage& m) = 0;
};

class FolderMailer final : public MailSender {
 public:
  explicit FolderMailer(std::string folder);
  // One file per message, `<ms>-<n>.json`, written whole or not at all.
  bool send(const MailMessage& m) override;

 private:
  const std::string folder_;
  std::atomic<unsigned> seq_{0};
};

}  // namespace brisko::service

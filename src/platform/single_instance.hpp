#pragma once
// One running copy per user and data folder. The first copy holds a Unix
// socket in the abstract namespace (it vanishes with the process, so a crash
// leaves nothing stale behind); a later copy connects to it, asks it to bring
// its window to the front, and ends.
//
// The socket name carries the user id and a digest of the data folder, and
// both ends check the peer's user id, so another user can neither raise our
// window nor pass as our running copy.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace brisko {

class SingleInstance {
 public:
  enum class Role {
    First,       // this copy holds the guard
    HandedOver,  // another copy runs and has been asked to come to the front
    Unguarded,   // the guard could not be held (name taken by another user, socket error)
  };

  // Tries to become the running copy for `dataFolder`. Main thread, at start.
  static std::unique_ptr<SingleInstance> acquire(const std::filesystem::path& dataFolder);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Role role() const { return role_; }
  // Why the guard is not held (Unguarded only), as an English sentence.
  const std::string& problem() const { return problem_; }

  // First copy only: answers later copies from a thread of its own; `onRaise`
  // runs on that thread for each hand-over from a copy of the same user.
  void serve(std::function<void()> onRaise);

 private:
  SingleInstance() = default;
  void stop();

  Role role_ = Role::Unguarded;
  std::string problem_;
  int listenFd_ = -1;  // owned; closed by the destructor
  int wakeFds_[2] = {-1, -1};
  std::thread thread_;  // the answering thread of the first copy
};

// The abstract socket name for a data folder (without the leading zero byte).
std::string singleInstanceName(const std::filesystem::path& dataFolder, unsigned uid);

}  // namespace brisko

#pragma once
// The program's window with its embedded browser (GTK 3 + WebKitGTK 4.1).
// GTK and WebKit headers stay inside desktop_window.cpp.
//
// Thread: the main thread, except raise() and quit(), which any thread may call.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace brisko {

struct WindowSpec {
  std::string title;
  int width = 0, height = 0;        // at start, logical pixels
  int minWidth = 0, minHeight = 0;  // the window never gets smaller
  std::string url;                  // first page; carries the bridge key, so never log it
  std::filesystem::path webDataFolder;  // the embedded browser's storage and cache
  std::filesystem::path iconFile;       // optional

  // A page asks for a new window (a link with a target, window.open): true
  // opens it inside the application; false refuses it (the callback has
  // already handed the link elsewhere or logged the refusal).
  std::function<bool(const std::string& url)> allowNewWindow;
  // The page navigates to a link that is not a web page (mailto:, tel:, upi:,
  // ...): true when the callback handled it and the page stays where it is.
  std::function<bool(const std::string& url)> handleOutsideLink;
  // The person closes the window: a sentence when closing now would lose
  // something, and the window asks before it closes; nothing, and it closes.
  std::function<std::optional<std::string>()> closeWarning;
};

// Opens the connection to the display. False when there is none to use.
// Main thread, once, before any window.
bool openWindowSystem();

class DesktopWindow {
 public:
  // Creates and shows the window and starts loading spec.url.
  explicit DesktopWindow(WindowSpec spec);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Runs the event loop until the window is closed, quit() is called or the
  // process is asked to end (SIGINT, SIGTERM, SIGHUP).
  void run();

  // Restores the window from the minimised state and gives it the focus.
  void raise();
  void quit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisko

#include "host/startup.hpp"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bridge/api.hpp"
#include "bridge/core_loop.hpp"
#include "bridge/registry.hpp"
#include "host/http_server.hpp"
#include "host/new_window.hpp"
#include "host/static_files.hpp"
#include "host/webview_flags.hpp"
#include "platform/desktop_window.hpp"
#include "platform/host_log.hpp"
#include "platform/open_external.hpp"
#include "platform/paths.hpp"
#include "platform/port_owner.hpp"
#include "platform/single_instance.hpp"

namespace brisko {

namespace {

constexpr const char* kWindowTitle = "Brisko";
constexpr int kWindowWidth = 1280, kWindowHeight = 860;
constexpr int kWindowMinWidth = 420, kWindowMinHeight = 560;

bool displayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  return openWindowSystem();
}

sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// The road from the page's request for a new window to the desktop.
bool handOutLink(const std::string& url, const std::vector<std::string>& domains, const HostLog& log,
                 bool newWindow) {
  const NewWindowDecision d = decideNewWindow(url, domains);
  switch (d.action) {
    case NewWindowAction::OpenInApp:
      return newWindow;
    case NewWindowAction::OpenExternally:
      if (auto opened = openWithSystemHandler(url); !opened.ok()) log.write("open external failed: " + opened.error());
      return !newWindow;
    case NewWindowAction::Refuse:
      log.write(std::string(newWindow ? "blocked new window" : "blocked link") + " for scheme " + d.scheme);
      return !newWindow;
  }
  return false;
}

std::filesystem::path windowIcon(const std::optional<std::filesystem::path>& root) {
  if (!root) return {};
  for (const char* name : {"icons/brisko.ico", "icons/brisko.png", "favicon.ico"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(*root / name, ec)) return *root / name;
  }
  return {};
}

}  // namespace

int runHost(const HostOptions& options) {
  ::signal(SIGPIPE, SIG_IGN);
  // Every thread started from here on inherits the block, so a stop signal
  // reaches only the main thread: by sigwait without a window, by the
  // window's loop with one.
  const sigset_t stops = stopSignals();
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  const std::filesystem::path dataFolder = options.dataDir.empty() ? defaultDataFolder() : options.dataDir;

  // Before anything else: a second copy hands over and ends without
  // touching the port or the log.
  std::unique_ptr<SingleInstance> guard = SingleInstance::acquire(dataFolder);
  if (guard->role() == SingleInstance::Role::HandedOver) {
    std::fprintf(stderr, "Brisko is already running; its window has been brought to the front.\n");
    return 0;
  }

  bool headless = options.headless;
  const bool noDisplay = !headless && !displayAvailable();
  if (noDisplay) headless = true;

  (void)operations();  // a registry mistake stops the program here, not at the first call
  const std::optional<std::string> privacyProblem = [&]() -> std::optional<std::string> {
    if (dataFolder.empty()) return std::nullopt;
    auto done = makeDataFolderPrivate(dataFolder);
    return done.ok() ? std::nullopt : std::optional<std::string>(done.error());
  }();
  const HostLog log(dataFolder);
  if (privacyProblem) log.write("data folder not private: " + *privacyProblem);
  if (guard->role() == SingleInstance::Role::Unguarded) log.write("single instance not guarded: " + guard->problem());
  const std::string port = std::to_string(options.port);

  freePortFromStaleCopies(options.port, log);
  log.write("webview args: " + applyWebviewFlags());
  log.write("starting");

  const std::filesystem::path program = programFile();
  const std::optional<std::filesystem::path> root =
      findStaticFolder(std::getenv("TANDORA_STATIC_DIR"), program.empty() ? program : program.parent_path());
  if (!root) {
    log.write("FATAL: static export not found next to the binary");
    std::fprintf(stderr, "Tandora: the app files are missing from this install.\n");
  }

  auto token = newBridgeToken();
  if (!token.ok()) {
    log.write("FATAL: " + token.error());
    std::fprintf(stderr, "%s\n", token.error().c_str());
    log.write("exiting");
    return 1;
  }

  LocalServer* serverForEvents = nullptr;  // set before the core thread starts
  CoreLoop core(
      [&serverForEvents](uint64_t rev, std::vector<std::string> changed) {
        if (serverForEvents) serverForEvents->publishChange(rev, std::move(changed));
      },
      [&log](const std::string& line) { log.write(line); },
      dataFolder.empty() ? std::filesystem::path() : dataFolder / "brisko.db");
  LocalServer server(ServerSettings{options.port, root.value_or(std::filesystem::path()), token.value()}, core, log);
  serverForEvents = &server;

  bool ready = false;
  if (root) {
    auto bound = server.bind();
    if (!bound.ok()) {
      log.write("http server failed to bind :" + port + " - " + bound.error());
    } else {
      server.start();
      log.write("http server listening on 127.0.0.1:" + port);
      ready = true;
    }
  }
  if (auto opened = core.start(); !opened.ok()) log.write("device storage not opened: " + opened.error());

  // The key rides in the fragment: it never reaches a server log or a Referer.
  const std::string address = "http://localhost:" + port + "/#token=" + token.value();
  const std::string readyText = ready ? "true" : "false";
  int exitCode = 0;

  if (headless) {
    if (noDisplay) {
      log.write("no display found; running without a window");
      std::fprintf(stderr, "No display was found, so Brisko runs without a window.\n");
    }
    log.write("listener ready=" + readyText + "; running without a window");
    guard->serve([] {});
    if (ready) {
      std::printf("%s\n", address.c_str());
      std::fflush(stdout);
      int sig = 0;
      while (sigwait(&stops, &sig) != 0) {
      }
    } else {
      std::fprintf(stderr, "Brisko could not start its local server; the log in %s says why.\n",
                   dataFolder.string().c_str());
      exitCode = 1;
    }
  } else {
    log.write("listener ready=" + readyText + "; creating window from config");
    const std::vector<std::string> domains = identityDomains();
    WindowSpec spec;
    spec.title = kWindowTitle;
    spec.width = kWindowWidth;
    spec.height = kWindowHeight;
    spec.minWidth = kWindowMinWidth;
    spec.minHeight = kWindowMinHeight;
    // "window=1" tells the page it runs in our own window, where files it
    // hands over are saved by the program rather than by a browser.
    spec.url = address + "&window=1";
    spec.webDataFolder = (dataFolder.empty() ? std::filesystem::temp_directory_path() : dataFolder) / "webview";
    spec.iconFile = windowIcon(root);
    spec.allowNewWindow = [&log, domains](const std::string& url) { return handOutLink(url, domains, log, true); };
    spec.handleOutsideLink = [&log, domains](const std::string& url) {
      return handOutLink(url, domains, log, false);
    };
    // Changes that could not be saved stay in memory only while the program runs.
    spec.closeWarning = [&core] { return core.unsavedWarning(); };
    {
      DesktopWindow window(std::move(spec));
      log.write("window created");
      guard->serve([&window] { window.raise(); });
      pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
      window.run();
      guard.reset();  // no more hand-overs to a window that is going
    }
  }

  log.write("exiting");
  server.stop();
  core.stop();
  return exitCode;
}

}  // namespace brisko

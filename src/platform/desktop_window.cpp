/*
 * Shows a web page in a GTK window and lets the host's callbacks in the spec decide about outside
 * links, new windows and closing. openWindowSystem() has to succeed before a window is built; the
 * constructor then creates and shows everything, and run() blocks in the GTK main loop. That loop
 * ends when the window is destroyed, a termination signal arrives or quit() is called. raise() and
 * quit() only queue their work, which the loop carries out.
 */
#include "platform/desktop_window.hpp"

#include <gtk/gtk.h>
#include <glib-unix.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <csignal>
#include <system_error>
#include <vector>

namespace brisko {

namespace {

// Owns one reference to a GObject; the reference is dropped with the holder.
template <class T>
class GObjectRef {
 public:
  // Takes over the caller's reference without adding one.
  explicit GObjectRef(T* adopted = nullptr) : p_(adopted) {}
  ~GObjectRef() {
    if (p_) g_object_unref(p_);
  }
  // A copy would drop the same reference twice.
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  T* get() const { return p_; }
  // The old reference is dropped first, so the argument must be a new reference and not the one
  // already held.
  void reset(T* adopted) {
    if (p_) g_object_unref(p_);
    p_ = adopted;
  }

 private:
  T* p_;
};

bool isWebScheme(const char* uri) {
  const gchar* scheme = g_uri_peek_scheme(uri);  // lower case, or null
  // An address without a scheme stays in the view. "mailto" is not in the list, so such a link is
  // offered to the host.
  if (!scheme) return true;
  static const char* const kInApp[] = {"http", "https", "about", "data", "blob", "javascript"};
  for (const char* s : kInApp)
    if (g_strcmp0(scheme, s) == 0) return true;
  return false;
}

}  // namespace

// GTK and WebKit callbacks receive this object's address as their user data, so it must not move
// while they are connected.
struct DesktopWindow::Impl {
  WindowSpec spec;
  GObjectRef<WebKitWebContext> context;
  GtkWidget* window = nullptr;  // owned by GTK; destroyed when closed
  std::vector<guint> signalSources;

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self) {
    // FALSE leaves the decision to WebKit's default handling; TRUE says it was decided here.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || isWebScheme(uri)) return FALSE;
    auto* impl = static_cast<Impl*>(self);
    // The navigation is dropped only when the host reports that it took the link.
    if (impl->spec.handleOutsideLink && impl->spec.handleOutsideLink(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  // window.open() and links with a target land here; the host decides.
  static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Returning null refuses the new window. A missing address is passed to the host as an empty
    // string.
    if (!impl->spec.allowNewWindow || !impl->spec.allowNewWindow(uri ? uri : "")) return nullptr;
    // WebKit requires the view returned from "create" to be related to the one that asked.
    GtkWidget* popupView = webkit_web_view_new_with_related_view(view);
    GtkWidget* popup = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(popup), impl->spec.title.c_str());
    gtk_window_set_transient_for(GTK_WINDOW(popup), GTK_WINDOW(impl->window));
    gtk_window_set_default_size(GTK_WINDOW(popup), 520, 680);
    gtk_container_add(GTK_CONTAINER(popup), popupView);
    // The popup gets the same handlers, so its links and further popups follow the same rules.
    impl->connectView(WEBKIT_WEB_VIEW(popupView));
    // The popup stays hidden until WebKit reports it ready to be shown.
    g_signal_connect(popupView, "ready-to-show", G_CALLBACK(+[](WebKitWebView*, gpointer win) {
                       gtk_widget_show_all(GTK_WIDGET(win));
                     }),
                     popup);
    g_signal_connect(popupView, "close", G_CALLBACK(+[](WebKitWebView*, gpointer win) {
                       gtk_widget_destroy(GTK_WIDGET(win));
                     }),
                     popup);
    return popupView;
  }

  // Closing would lose changes: the person chooses; keeping the window open is the default.
  static gboolean onDeleteEvent(GtkWidget* window, GdkEvent*, gpointer self) {
    auto* impl = static_cast<Impl*>(self);
    const std::optional<std::string> warning = impl->spec.closeWarning ? impl->spec.closeWarning() : std::nullopt;
    // With no callback or no warning, FALSE lets GTK go on and destroy the window.
    if (!warning) return FALSE;
    // The warning goes through "%s", so a percent sign in it is not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                               GTK_BUTTONS_NONE, "%s", warning->c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), (impl->spec.title + ": unsaved changes").c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Keep Brisko open", GTK_RESPONSE_CANCEL, "Close and lose them",
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    const int answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Escape or closing the dialog gives another response than ACCEPT, so the window stays open.
    return answer == GTK_RESPONSE_ACCEPT ? FALSE : TRUE;
  }

  void connectView(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), this);
  }

  void present() {
    // A queued raise may run after the window was closed.
    if (!window) return;
    gtk_window_deiconify(GTK_WINDOW(window));
    guint32 stamp = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
    // A fresh server time lets window managers accept the focus change.
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    if (gdkWindow && GDK_IS_X11_WINDOW(gdkWindow)) stamp = gdk_x11_get_server_time(gdkWindow);
#endif
    gtk_window_present_with_time(GTK_WINDOW(window), stamp);
  }
};

// Gives false when there is no display, where gtk_init would end the program.
bool openWindowSystem() { return gtk_init_check(nullptr, nullptr); }

DesktopWindow::DesktopWindow(WindowSpec spec) : impl_(std::make_unique<Impl>()) {
  Impl& w = *impl_;
  // The spec is moved first; everything below must read w.spec, as the parameter has been emptied.
  w.spec = std::move(spec);

  // Named strings keep the paths alive while the c_str() pointers are in use.
  const std::string data = (w.spec.webDataFolder / "data").string();
  const std::string cache = (w.spec.webDataFolder / "cache").string();
  GObjectRef<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  w.context.reset(webkit_web_context_new_with_website_data_manager(manager.get()));

  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w.window), w.spec.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(w.window), w.spec.width, w.spec.height);
  gtk_widget_set_size_request(w.window, w.spec.minWidth, w.spec.minHeight);
  gtk_window_set_role(GTK_WINDOW(w.window), "main");
  std::error_code ec;
  // The error code form does not throw, and an icon that fails to load is ignored.
  if (!w.spec.iconFile.empty() && std::filesystem::is_regular_file(w.spec.iconFile, ec))
    gtk_window_set_icon_from_file(GTK_WINDOW(w.window), w.spec.iconFile.c_str(), nullptr);
  g_signal_connect(w.window, "delete-event", G_CALLBACK(Impl::onDeleteEvent), &w);
  g_signal_connect(w.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     // Clearing the pointer keeps present() and the destructor away from a
                     // destroyed widget.
                     static_cast<Impl*>(self)->window = nullptr;
                     gtk_main_quit();
                   }),
                   &w);

  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", w.context.get(), nullptr));
  w.connectView(WEBKIT_WEB_VIEW(view));
  gtk_container_add(GTK_CONTAINER(w.window), view);
  gtk_widget_show_all(w.window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), w.spec.url.c_str());

  for (int sig : {SIGINT, SIGTERM, SIGHUP})
    w.signalSources.push_back(g_unix_signal_add(sig, +[](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_CONTINUE;
    }, nullptr));
}

DesktopWindow::~DesktopWindow() {
  // The handlers return G_SOURCE_CONTINUE, so their ids are still valid here.
  for (guint id : impl_->signalSources) g_source_remove(id);
  if (impl_->window) {
    // Closing it from here is not the user closing it: no loop to end.
    g_signal_handlers_disconnect_by_data(impl_->window, impl_.get());
    // With its handlers disconnected, destroying the window neither calls gtk_main_quit nor
    // touches the Impl.
    gtk_widget_destroy(impl_->window);
  }
}

void DesktopWindow::run() { gtk_main(); }

// The queued call uses the Impl, so this object must still exist when the loop gets to it.
void DesktopWindow::raise() {
  g_idle_add(+[](gpointer self) -> gboolean {
    static_cast<Impl*>(self)->present();
    return G_SOURCE_REMOVE;
  }, impl_.get());
}

// A call made before run() waits in the queue until the loop starts. It ends the loop without
// asking closeWarning and leaves the window to the destructor.
void DesktopWindow::quit() {
  g_idle_add(+[](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
}

}  // namespace brisko

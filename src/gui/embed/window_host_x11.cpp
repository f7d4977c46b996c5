/*
 * Implements WindowHost over XCB on one display connection opened in the constructor. If the
 * connection or the screen fails, conn_ stays null: every window call then finds nothing, does
 * nothing or returns false, while processes are still started with posix_spawn and ended with
 * waitpid. A program's top-level windows are found by walking the root's children through
 * window-manager frames and reading _NET_WM_PID, WM_CLASS and WM_STATE. Requests that get no reply
 * are flushed at once, and queued events are dropped before each operation. Only pids recorded in
 * started_ can be waited for or terminated.
 */
#include "gui/embed/window_host_x11.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include "gui/embed/platform_window_host.h"

// The child gets the monitor's whole environment through environ.
extern char** environ;

namespace vantrell {

namespace {

using namespace std::chrono_literals;

// Depth to which window-manager frames are searched for the client window they hold.
constexpr int kFrameDepth = 3;
// The Return keysym, looked for in the server's keyboard map by returnKeycode.
constexpr std::uint32_t kXkReturn = 0xff0d;

// Owns a reply that XCB allocated with malloc, so it is freed with std::free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Always frees the error and takes over the reply; a null reply becomes an empty pointer.
template <typename T>
Reply<T> reply(T* r, xcb_generic_error_t* error) {
    std::free(error);
    return Reply<T>(r, &std::free);
}

// only_if_exists is 0, so a missing atom is created; a failed request gives XCB_ATOM_NONE.
std::uint32_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_generic_error_t* e = nullptr;
    auto r = reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), &e),
        e);
    return r ? r->atom : std::uint32_t(XCB_ATOM_NONE);
}

// Raw property bytes; a null reply or a missing property (type NONE) gives an empty string.
std::string propertyText(xcb_get_property_reply_t* r) {
    if (r == nullptr || r->type == XCB_ATOM_NONE) return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(r));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(r)));
}

// The class part of WM_CLASS ("instance\0class\0").
std::string classPart(const std::string& wmClass) {
    // A WM_CLASS of "xterm\0XTerm\0" gives "XTerm"; text without any NUL gives an empty string.
    const auto nul = wmClass.find('\0');
    if (nul == std::string::npos) return {};
    std::string cls = wmClass.substr(nul + 1);
    if (const auto end = cls.find('\0'); end != std::string::npos) cls.resize(end);
    return cls;
}

bool hasProperty(xcb_get_property_reply_t* r) { return r != nullptr && r->type != XCB_ATOM_NONE; }

}  // namespace

std::unique_ptr<WindowHost> makeWindowHost() { return std::make_unique<X11WindowHost>(); }

X11WindowHost::X11WindowHost(const std::string& display, std::chrono::milliseconds grace)
    : grace_(grace) {
    int screenIndex = 0;
    // An empty display name makes xcb_connect use $DISPLAY; screenIndex comes back as the screen
    // named there.
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenIndex);
    // xcb_connect returns a connection object even on failure, and it still has to be
    // disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the chosen screen; if the display has fewer screens, the connection is dropped and
    // conn_ stays null.
    for (int i = 0; i < screenIndex && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(c);
        return;
    }
    conn_ = c;
    root_ = it.data->root;
    // Atoms are interned once here and reused by every later lookup.
    atomPid_ = internAtom(conn_, "_NET_WM_PID");
    atomState_ = internAtom(conn_, "WM_STATE");
    atomProtocols_ = internAtom(conn_, "WM_PROTOCOLS");
    atomDelete_ = internAtom(conn_, "WM_DELETE_WINDOW");
    atomNetName_ = internAtom(conn_, "_NET_WM_NAME");
}

X11WindowHost::~X11WindowHost() {
    if (conn_ != nullptr) xcb_disconnect(conn_);
}

ProcessId X11WindowHost::start(const std::string& path) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Own process group, so the monitor's terminal signals do not reach it; default signal
    // handling and an empty mask whatever the monitor's thread has.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // These signals go back to their default action in the child even if the monitor ignores or
    // catches them.
    for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Process group 0 makes the child's own pid its group id.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // argv needs mutable strings, so the path is copied; it is argv[0] and the only argument.
    std::string arg0 = path;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the path has to name the program; a failure returns pid
    // 0 and nothing is recorded.
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return 0;
    started_.insert(pid);
    return pid;
}

// A waitid error, for example a pid that is not a child, counts as ended; si_pid 0 under WNOHANG
// means still running.
bool X11WindowHost::ended(ProcessId pid) const {
    siginfo_t info{};
    // WNOWAIT: the process stays a zombie, so its id is not reused before terminate() reaps it.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return true;
    }
    return info.si_pid != 0;
}

void X11WindowHost::waitReady(ProcessId pid, std::chrono::milliseconds limit) {
    if (conn_ == nullptr || pid <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Checks every 20 ms until the process shows a window, exits or reaches the limit.
    while (processWindows(pid).empty() && !ended(pid) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
}

// Filters the current client list by _NET_WM_PID; windows that do not set it never match a real
// pid.
std::vector<TopWindow> X11WindowHost::processWindows(ProcessId pid) {
    std::vector<TopWindow> out;
    if (pid <= 0) return out;
    for (Client& c : clients()) {
        if (c.pid == static_cast<std::uint32_t>(pid)) out.push_back({c.window, c.className});
    }
    return out;
}

std::vector<X11WindowHost::Client> X11WindowHost::clients() {
    std::vector<Client> out;
    if (conn_ == nullptr) return out;
    // Queued events are dropped before a fresh walk from the root at depth 0.
    drain();
    collect(root_, 0, out);
    return out;
}

// Children of `parent` bottom to top, so the oldest window comes first. A client window is
// one with WM_CLASS, _NET_WM_PID or WM_STATE; a window without them is a frame searched for
// its client. Override-redirect windows (menus, tool tips) are not top-level windows here.
void X11WindowHost::collect(std::uint32_t parent, int depth, std::vector<Client>& out) {
    xcb_generic_error_t* e = nullptr;
    auto tree = reply(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, parent), &e), e);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());

    struct Pending {
        xcb_get_window_attributes_cookie_t attr;
        xcb_get_property_cookie_t pid, cls, state;
    };
    std::vector<Pending> pending;
    pending.reserve(static_cast<std::size_t>(count));
    // Every request for every child is sent before any reply is read, so the server answers them
    // all in one round trip.
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = children[i];
        pending.push_back(
            {xcb_get_window_attributes(conn_, w),
             xcb_get_property(conn_, 0, w, atomPid_, XCB_ATOM_CARDINAL, 0, 1),
             xcb_get_property(conn_, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
             xcb_get_property(conn_, 0, w, atomState_, atomState_, 0, 2)});
    }
    for (int i = 0; i < count; ++i) {
        const Pending& p = pending[static_cast<std::size_t>(i)];
        e = nullptr;
        auto attr = reply(xcb_get_window_attributes_reply(conn_, p.attr, &e), e);
        e = nullptr;
        auto pid = reply(xcb_get_property_reply(conn_, p.pid, &e), e);
        e = nullptr;
        auto cls = reply(xcb_get_property_reply(conn_, p.cls, &e), e);
        e = nullptr;
        auto state = reply(xcb_get_property_reply(conn_, p.state, &e), e);
        // All four replies are taken before a window is skipped, so none is left unread on the
        // connection.
        if (!attr || attr->override_redirect) continue;

        const bool client =
            hasProperty(pid.get()) || hasProperty(cls.get()) || hasProperty(state.get());
        const bool shown = attr->map_state != XCB_MAP_STATE_UNMAPPED;
        if (!client) {
            // Only mapped frames are searched, and at most kFrameDepth levels below the root's
            // children.
            if (shown && depth < kFrameDepth) collect(children[i], depth + 1, out);
            continue;
        }
        bool iconic = false;
        // The first 32-bit word of WM_STATE is the state; an iconic window is kept even though it
        // is unmapped.
        if (hasProperty(state.get()) && xcb_get_property_value_length(state.get()) >= 4) {
            iconic = *static_cast<const std::uint32_t*>(xcb_get_property_value(state.get())) ==
                     XCB_ICCCM_WM_STATE_ICONIC;
        }
        // Unmapped, non-iconic clients (withdrawn windows) are left out.
        if (!shown && !iconic) continue;
        Client c;
        c.window = children[i];
        // The pid is read only when the property holds at least one 32-bit value.
        if (hasProperty(pid.get()) && xcb_get_property_value_length(pid.get()) >= 4) {
            c.pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
        }
        c.className = classPart(propertyText(cls.get()));
        out.push_back(std::move(c));
    }
}

// Any property type, up to 1024 32-bit units; a missing property gives an empty string.
std::string X11WindowHost::property(std::uint32_t window, std::uint32_t atom) {
    xcb_generic_error_t* e = nullptr;
    auto r =
        reply(xcb_get_property_reply(
                  conn_,
                  xcb_get_property(conn_, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), &e),
              e);
    return propertyText(r.get());
}

// _NET_WM_NAME (UTF-8), else WM_NAME.
std::string X11WindowHost::title(std::uint32_t window) {
    std::string t = property(window, atomNetName_);
    return t.empty() ? property(window, XCB_ATOM_WM_NAME) : t;
}

std::uint32_t X11WindowHost::parentOf(std::uint32_t window) {
    xcb_generic_error_t* e = nullptr;
    auto tree = reply(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, window), &e), e);
    // 0 when the query fails.
    return tree ? tree->parent : 0;
}

// A window that a window manager manages is withdrawn first (ICCCM: unmap plus a synthetic
// UnmapNotify to the root), so the manager lets go of it before it moves into the panel.
void X11WindowHost::withdraw(std::uint32_t window) {
    xcb_unmap_window(conn_, window);
    xcb_unmap_notify_event_t ev{};
    ev.response_type = XCB_UNMAP_NOTIFY;
    ev.event = root_;
    ev.window = window;
    ev.from_configure = 0;
    xcb_send_event(conn_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(conn_);
    // Waits up to 100 × 10 ms (one second) for the manager to drop WM_STATE or to hand the window
    // back to the root; after that it goes on regardless.
    for (int i = 0; i < 100; ++i) {
        if (property(window, atomState_).empty() || parentOf(window) == root_) return;
        std::this_thread::sleep_for(10ms);
    }
}

void X11WindowHost::reparent(WindowId window, WindowId parent) {
    if (conn_ == nullptr || window == 0 || parent == 0) return;
    drain();
    const auto w = static_cast<xcb_window_t>(window);
    xcb_generic_error_t* e = nullptr;
    auto attr =
        reply(xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, w), &e), e);
    if (!attr) return;
    const bool shown = attr->map_state != XCB_MAP_STATE_UNMAPPED;
    // A window carrying WM_STATE is taken to be under a window manager.
    const bool managed = !property(w, atomState_).empty();
    if (managed) withdraw(w);
    // A mapped window is unmapped and mapped again by the server around the move itself.
    xcb_reparent_window(conn_, w, static_cast<xcb_window_t>(parent), 0, 0);
    // withdraw unmapped it, so a window that was visible is mapped again inside the panel.
    if (managed && shown) xcb_map_window(conn_, w);
    xcb_flush(conn_);
}

void X11WindowHost::moveResize(WindowId window, int x, int y, int width, int height) {
    if (conn_ == nullptr || window == 0) return;
    drain();
    // Width and height are raised to at least 1, since X rejects a zero size.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                    static_cast<std::uint32_t>(std::max(width, 1)),
                                    static_cast<std::uint32_t>(std::max(height, 1))};
    xcb_configure_window(conn_, static_cast<xcb_window_t>(window),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(conn_);
}

void X11WindowHost::restore(WindowId window) {
    if (conn_ == nullptr || window == 0) return;
    drain();
    // Mapping the window again is how it is restored here.
    xcb_map_window(conn_, static_cast<xcb_window_t>(window));
    xcb_flush(conn_);
}

void X11WindowHost::askClose(WindowId window) {
    if (conn_ == nullptr || window == 0) return;
    drain();
    const auto w = static_cast<xcb_window_t>(window);
    xcb_generic_error_t* e = nullptr;
    xcb_icccm_get_wm_protocols_reply_t protocols{};
    // A window without WM_PROTOCOLS gets nothing.
    if (!xcb_icccm_get_wm_protocols_reply(
            conn_, xcb_icccm_get_wm_protocols(conn_, w, atomProtocols_), &protocols, &e)) {
        std::free(e);
        return;
    }
    // Only a window that lists WM_DELETE_WINDOW is asked to close; any other is left open.
    const bool supported = std::find(protocols.atoms, protocols.atoms + protocols.atoms_len,
                                     atomDelete_) != protocols.atoms + protocols.atoms_len;
    xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
    if (!supported) return;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = atomProtocols_;
    ev.data.data32[0] = atomDelete_;
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the message goes to the client that created the window.
    xcb_send_event(conn_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(conn_);
}

WindowId X11WindowHost::findByClass(const std::string& className) {
    // Clients come bottom to top, so the oldest window with that class wins.
    for (const Client& c : clients()) {
        if (c.className == className) return c.window;
    }
    return 0;
}

WindowId X11WindowHost::findByTitle(const std::string& wanted, ProcessId pid) {
    for (const Client& c : clients()) {
        // pid 0 accepts windows of any process.
        if (pid != 0 && c.pid != static_cast<std::uint32_t>(pid)) continue;
        if (title(c.window) == wanted) return c.window;
    }
    return 0;
}

std::uint32_t X11WindowHost::findChild(std::uint32_t parent, const std::string& buttonClass,
                                       const std::string& buttonTitle, int depth) {
    xcb_generic_error_t* e = nullptr;
    auto tree = reply(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, parent), &e), e);
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All direct children are checked before any of them is searched deeper, so the shallowest
    // match wins.
    for (int i = 0; i < count; ++i) {
        if (classPart(property(children[i], XCB_ATOM_WM_CLASS)) == buttonClass &&
            title(children[i]) == buttonTitle) {
            return children[i];
        }
    }
    if (depth > 0) {
        for (int i = 0; i < count; ++i) {
            if (auto found = findChild(children[i], buttonClass, buttonTitle, depth - 1)) {
                return found;
            }
        }
    }
    return 0;
}

std::uint8_t X11WindowHost::returnKeycode() {
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_generic_error_t* e = nullptr;
    auto map = reply(
        xcb_get_keyboard_mapping_reply(
            conn_,
            xcb_get_keyboard_mapping(conn_, setup->min_keycode, static_cast<std::uint8_t>(count)),
            &e),
        e);
    if (!map || map->keysyms_per_keycode == 0) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int per = map->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < total; ++i) {
        // Keysyms come in rows of `per` per keycode: with min keycode 8, 4 keysyms per keycode and
        // Return at index 144, the keycode is 8 + 144 / 4 = 44; no Return gives 0.
        if (syms[i] == kXkReturn) return static_cast<std::uint8_t>(first + i / per);
    }
    return 0;
}

bool X11WindowHost::pressEnter(WindowId window, const std::string& buttonClass,
                               const std::string& buttonTitle) {
    if (conn_ == nullptr || window == 0) return false;
    drain();
    const std::uint32_t button =
        findChild(static_cast<xcb_window_t>(window), buttonClass, buttonTitle, 3);
    const std::uint8_t keycode = returnKeycode();
    if (button == 0 || keycode == 0) return false;
    // A press followed by a release, each sent straight to the button with the mask matching its
    // type.
    for (std::uint8_t type : {std::uint8_t(XCB_KEY_PRESS), std::uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t ev{};
        ev.response_type = type;
        ev.detail = keycode;
        ev.time = XCB_CURRENT_TIME;
        ev.root = root_;
        ev.event = button;
        ev.child = XCB_NONE;
        ev.same_screen = 1;
        const std::uint32_t mask =
            type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
        xcb_send_event(conn_, 0, button, mask, reinterpret_cast<const char*>(&ev));
    }
    xcb_flush(conn_);
    return true;
}

bool X11WindowHost::waitEnded(ProcessId pid, std::chrono::milliseconds limit) {
    // A pid not started here counts as ended.
    if (!started_.contains(pid)) return true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

void X11WindowHost::terminate(ProcessId pid) {
    if (!started_.contains(pid)) return;
    // The pid is forgotten first, so a second terminate returns at once.
    started_.erase(pid);
    const auto p = static_cast<pid_t>(pid);
    int status = 0;
    // Already ended (reaped now), or no longer a child of this process: nothing to signal.
    if (waitpid(p, &status, WNOHANG) != 0) return;
    // SIGTERM first, then a check every 10 ms for up to grace_; a process still running after that
    // gets SIGKILL, and the final blocking waitpid reaps it.
    kill(p, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace_;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(p, &status, WNOHANG) != 0) return;
        std::this_thread::sleep_for(10ms);
    }
    kill(p, SIGKILL);
    waitpid(p, &status, 0);
}

// Errors of requests without replies arrive as events on this connection, which reads no
// events otherwise; they are dropped so they do not pile up.
void X11WindowHost::drain() {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) std::free(ev);
}

}  // namespace vantrell

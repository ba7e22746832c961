// libtallyleaf_x11.so: the windows of a process group through Xlib and the
// desktop's EWMH hints.
// A window belongs to the group when its _NET_WM_PID (set on this host)
// names a process of the group; windows without that hint are never
// touched. Without a window manager the root's mapped children are the
// top-level windows, and closing and activating go to the window itself.
#include "platform/process_group_windows.h"
#include "platform/x11_windows_entry.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <type_traits>

namespace {

// Windows vanish at any moment: Xlib's errors on our own connection are
// noted and ignored while a call runs, others go to the previous handler.
class ErrorTrap {
public:
    // Xlib's error handler gets no user pointer, so the trap's state is static and only one trap
    // may live at a time. A second one inside it would save Handle as its own previous handler and
    // clear s_display under the outer one.
    explicit ErrorTrap(Display* display) {
        s_display = display;
        s_previous = XSetErrorHandler(Handle);
    }
    ~ErrorTrap() {
        // Requests are buffered and their errors come back later. The sync brings in every error
        // still due while Handle is installed; otherwise it would reach the previous handler, and
        // Xlib's default one ends the program.
        XSync(s_display, False);
        XSetErrorHandler(s_previous);
        s_display = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    static int Handle(Display* display, XErrorEvent* error) {
        if (display == s_display) return 0;
        return s_previous ? s_previous(display, error) : 0;
    }
    static inline Display* s_display = nullptr;
    static inline XErrorHandler s_previous = nullptr;
};

// Owns the connection. Apart from the root and the host name nothing is cached: each public call
// asks the X server again, since windows come and go between calls.
class X11ProcessGroupWindows : public ProcessGroupWindows {
public:
    X11ProcessGroupWindows(Display* display, pid_t group) : m_display(display), m_group(group) {
        m_root = DefaultRootWindow(display);
        m_hostName = HostName();
    }
    ~X11ProcessGroupWindows() override { XCloseDisplay(m_display); }
    X11ProcessGroupWindows(const X11ProcessGroupWindows&) = delete;
    X11ProcessGroupWindows& operator=(const X11ProcessGroupWindows&) = delete;

    std::vector<TopLevelWindow> Windows() override {
        ErrorTrap trap(m_display);
        std::vector<TopLevelWindow> windows;
        for (Window window : Candidates()) {
            if (!BelongsToGroup(window)) continue;
            // A window that vanished after it was listed fails in BelongsToGroup or here, and is
            // left out.
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, window, &attributes)) continue;
            TopLevelWindow entry;
            entry.id = window;
            entry.title = Title(window);
            // The attribute height excludes the border, which counts at top and bottom. A height
            // of 600 with border 1 and frame extents 0, 0, 24, 4 gives 600 + 2 + 28 = 630.
            entry.height = attributes.height + 2 * attributes.border_width + FrameHeight(window);
            windows.push_back(entry);
        }
        return windows;
    }

    bool IsWindow(WindowId id) override {
        std::vector<TopLevelWindow> windows = Windows();
        return std::any_of(windows.begin(), windows.end(),
                           [id](const TopLevelWindow& w) { return w.id == id; });
    }

    void Close(WindowId id) override {
        // Checked before the trap is set, here and in Activate and PressEnter, because Windows()
        // sets a trap of its own and two must not overlap. It also refuses an id that now names a
        // window outside the group.
        if (!IsWindow(id)) return;
        ErrorTrap trap(m_display);
        if (HasWindowManager()) {
            // EWMH orders the fields differently per message: here the time comes first and then
            // the source, in _NET_ACTIVE_WINDOW the source comes first. Source 2 marks a direct
            // user action, as from a pager.
            SendToRoot(id, Intern("_NET_CLOSE_WINDOW"), {CurrentTime, 2, 0});
        } else if (TakesDeleteWindow(id)) {
            // With an empty event mask the message goes to the client that created the window,
            // which may still ask its user before closing. A window that does not list the
            // protocol is left open.
            SendClientMessage(id, NoEventMask, id, Intern("WM_PROTOCOLS"),
                              {static_cast<long>(Intern("WM_DELETE_WINDOW")), CurrentTime});
        }
        XFlush(m_display);
    }

    void Activate(WindowId id) override {
        if (!IsWindow(id)) return;
        ErrorTrap trap(m_display);
        if (HasWindowManager()) {
            SendToRoot(id, Intern("_NET_ACTIVE_WINDOW"), {2, CurrentTime, 0});
        } else {
            XRaiseWindow(m_display, id);
            // The server refuses the focus with an error when the window is not viewable; the trap
            // swallows that.
            XSetInputFocus(m_display, id, RevertToParent, CurrentTime);
        }
        XFlush(m_display);
    }

    void PressEnter(WindowId id) override {
        if (!IsWindow(id)) return;
        ErrorTrap trap(m_display);
        // Zeroed, so the modifier state is empty and Enter arrives without Shift or Control. The
        // release is a copy that differs in its type alone.
        XEvent press{};
        press.xkey.type = KeyPress;
        press.xkey.display = m_display;
        press.xkey.window = id;
        press.xkey.root = m_root;
        press.xkey.time = CurrentTime;
        press.xkey.same_screen = True;
        press.xkey.keycode = XKeysymToKeycode(m_display, XK_Return);
        XEvent release = press;
        release.xkey.type = KeyRelease;
        // The key goes out a moment after it was prepared, as it always has.
        timespec pause{0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        // True lets the event travel up to an ancestor when no client selected key events on the
        // window itself.
        XSendEvent(m_display, id, True, KeyPressMask, &press);
        XSendEvent(m_display, id, True, KeyReleaseMask, &release);
        XFlush(m_display);
    }

private:
    ::Atom Intern(const char* name) { return XInternAtom(m_display, name, False); }

    // The window manager's client list; without a manager, the root's
    // mapped children that a manager would manage.
    std::vector<Window> Candidates() {
        std::vector<Window> windows;
        // An empty client list still counts as read and is returned as it is. The tree is used
        // without a live manager or when the list cannot be read.
        if (HasWindowManager() && ReadWindows(m_root, Intern("_NET_CLIENT_LIST"), windows)) return windows;
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, m_root, &rootReturn, &parent, &children, &count)) return windows;
        // XQueryTree lists the children bottom to top. The test compares before it decrements, so
        // a count of 3 visits 2, 1, 0 and a count of 0 visits nothing.
        for (unsigned i = count; i-- > 0;) {  // topmost first
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state != IsUnmapped &&
                !attributes.override_redirect)
                windows.push_back(children[i]);
        }
        if (children) XFree(children);
        return windows;
    }

    bool BelongsToGroup(Window window) {
        std::vector<unsigned long> pid;
        if (!ReadCardinals(window, Intern("_NET_WM_PID"), XA_CARDINAL, pid) || pid.size() != 1) return false;
        // getpgid(0) would answer for this very process, and a value above INT_MAX would not
        // survive the cast to pid_t.
        if (pid[0] == 0 || pid[0] > static_cast<unsigned long>(INT_MAX)) return false;
        // A pid means something only on the host that set it.
        XTextProperty machine{};
        // A window that names no machine is taken as local; one that does must match gethostname's
        // answer byte for byte.
        if (XGetWMClientMachine(m_display, window, &machine)) {
            std::string name(reinterpret_cast<const char*>(machine.value), machine.nitems);
            XFree(machine.value);
            if (name != m_hostName) return false;
        }
        // Comparing groups rather than pids includes windows of processes the group's leader
        // started. For a process that has ended getpgid gives -1, which is no group's id.
        return getpgid(static_cast<pid_t>(pid[0])) == m_group;
    }

    std::string Title(Window window) {
        std::string title;
        // A _NET_WM_NAME that is present but empty still wins. The older WM_NAME is copied byte
        // for byte, in whatever encoding it was set.
        if (ReadText(window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), title)) return title;
        XTextProperty name{};
        if (XGetWMName(m_display, window, &name)) {
            if (name.value) title.assign(reinterpret_cast<const char*>(name.value), name.nitems);
            XFree(name.value);
        }
        return title;
    }

    int FrameHeight(Window window) {
        std::vector<unsigned long> extents;  // left, right, top, bottom
        if (!ReadCardinals(window, Intern("_NET_FRAME_EXTENTS"), XA_CARDINAL, extents) || extents.size() != 4) return 0;
        return static_cast<int>(extents[2] + extents[3]);
    }

    // A manager that has quit leaves its hints on the root behind; only a
    // live check window names itself.
    bool HasWindowManager() {
        // Root names a check window, and that window must name itself through the same property.
        // If it is gone, the second read fails with an X error, so callers need an ErrorTrap in
        // place.
        const ::Atom property = Intern("_NET_SUPPORTING_WM_CHECK");
        std::vector<Window> check, self;
        return ReadWindows(m_root, property, check) && check.size() == 1 && ReadWindows(check[0], property, self) &&
               self.size() == 1 && self[0] == check[0];
    }

    bool TakesDeleteWindow(Window window) {
        ::Atom* protocols = nullptr;
        int count = 0;
        if (!XGetWMProtocols(m_display, window, &protocols, &count)) return false;
        bool takes = std::find(protocols, protocols + count, Intern("WM_DELETE_WINDOW")) != protocols + count;
        XFree(protocols);
        return takes;
    }

    // A client message about window, sent to target for the given events.
    void SendClientMessage(Window target, long mask, Window window, ::Atom message, std::initializer_list<long> data) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = message;
        event.xclient.format = 32;
        // Format 32 has room for five longs, so callers may pass at most five values; those not
        // given stay zero.
        int i = 0;
        for (long value : data) event.xclient.data.l[i++] = value;
        XSendEvent(m_display, target, False, mask, &event);
    }

    void SendToRoot(Window window, ::Atom message, std::initializer_list<long> data) {
        // The message goes to the root, where the manager listens with these masks, while its
        // window field names the window meant.
        SendClientMessage(m_root, SubstructureRedirectMask | SubstructureNotifyMask, window, message, data);
    }

    // Reads a property as raw items; format 32 items arrive as longs.
    bool ReadProperty(Window window, ::Atom property, ::Atom type, int format, unsigned char*& data,
                      unsigned long& count) {
        ::Atom actualType = 0;
        int actualFormat = 0;
        unsigned long remaining = 0;
        data = nullptr;
        // The length counts 32-bit units: at most 65536 items of format 32, or 262144 bytes of
        // text, are read and the rest is left out.
        if (XGetWindowProperty(m_display, window, property, 0, 1 << 16, False, type, &actualType, &actualFormat,
                               &count, &remaining, &data) != Success)
            return false;
        // Success alone proves little: a missing property or one of another type also returns it.
        // After false, data is null and there is nothing to free; after true the caller must XFree
        // it.
        if (actualType != type || actualFormat != format || !data) {
            if (data) XFree(data);
            data = nullptr;
            return false;
        }
        return true;
    }

    bool ReadCardinals(Window window, ::Atom property, ::Atom type, std::vector<unsigned long>& values) {
        unsigned char* data = nullptr;
        unsigned long count = 0;
        if (!ReadProperty(window, property, type, 32, data, count)) return false;
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
        XFree(data);
        return true;
    }

    bool ReadWindows(Window window, ::Atom property, std::vector<Window>& windows) {
        std::vector<unsigned long> values;
        if (!ReadCardinals(window, property, XA_WINDOW, values)) return false;
        windows.assign(values.begin(), values.end());
        return true;
    }

    bool ReadText(Window window, ::Atom property, ::Atom type, std::string& text) {
        unsigned char* data = nullptr;
        unsigned long count = 0;
        if (!ReadProperty(window, property, type, 8, data, count)) return false;
        text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return true;
    }

    static std::string HostName() {
        // Zero-filled and passed one byte short, so a name cut to fit still ends in a zero.
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0) return std::string();
        return name;
    }

    Display* m_display;
    pid_t m_group;
    Window m_root = 0;
    std::string m_hostName;
};

}  // namespace

// A null name makes Xlib use the DISPLAY variable. Returns null when the display cannot be opened;
// otherwise the caller owns the object, and deleting it closes the connection.
extern "C" __attribute__((visibility("default"))) ProcessGroupWindows* TallyleafOpenX11Windows(const char* name,
                                                                                             pid_t group) {
    Display* display = XOpenDisplay(name);
    return display ? new X11ProcessGroupWindows(display, group) : nullptr;
}
// Keeps this function and the entry type in the header alike: changing the signature in one place
// alone stops the build.
static_assert(std::is_same_v<decltype(&TallyleafOpenX11Windows), X11WindowsEntry>);

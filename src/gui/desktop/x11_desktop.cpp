/*
 * Talks to an X11 server through Qt's xcb connection to set and read the EWMH properties the
 * window states use: the skip-taskbar state, the dock's struts and another program's active
 * window. Each public function first asks Connection() and answers false or an invalid result when
 * Qt is not on X11. Atoms are interned by name on every call, each a blocking round trip. Every
 * change ends in xcb_flush, since xcb only buffers requests.
 */
#include "gui/desktop/x11_desktop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

xcb_connection_t* Connection() {
    // Null before the application exists or when the platform is not xcb, which is how every
    // caller detects a non-X11 desktop.
    auto* x11 =
        qApp == nullptr ? nullptr : qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    // only_if_exists is 0, so the atom is made when the server lacks it; a failed reply gives
    // XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_window_t RootOf(xcb_connection_t* c) {
    // The root of the connection's first screen.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The 32-bit items of a property (atoms, windows), empty when it is missing.
std::vector<uint32_t> Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                               xcb_atom_t type) {
    // long_length counts 32-bit units, so at most 64 items are read and a longer property is cut
    // short.
    const auto cookie = xcb_get_property(c, 0, window, property, type, 0, 64);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &free);
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, hence the division by 4 for 32-bit items.
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

bool Contains(const std::vector<uint32_t>& items, uint32_t item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

bool IsX11Desktop() {
    return Connection() != nullptr;
}

bool SetSkipTaskbarState(QWidget* window, bool skip) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) {
        return false;
    }
    // A window never shown yet gets its X window now, so the state is there when it first maps.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t taskbar = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t pager = Atom(c, "_NET_WM_STATE_SKIP_PAGER");
    if (window->isVisible()) {
        // A mapped window's state belongs to the window manager: ask it (EWMH client message).
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
        event.data.data32[1] = taskbar;
        event.data.data32[2] = pager;
        event.data.data32[3] = 1;  // from a normal application
        // EWMH wants the message sent to the root window with both substructure masks, so that the
        // window manager receives it.
        xcb_send_event(c, 0, RootOf(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // Not mapped: the property is read when the window is mapped.
        std::vector<uint32_t> atoms = Property(c, id, state, XCB_ATOM_ATOM);
        // Both atoms are removed first so that adding never duplicates them: {A, SKIP_TASKBAR}
        // with skip becomes {A, SKIP_TASKBAR, SKIP_PAGER}.
        std::erase_if(atoms, [&](uint32_t a) { return a == taskbar || a == pager; });
        if (skip) {
            atoms.push_back(taskbar);
            atoms.push_back(pager);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
    }
    xcb_flush(c);
    return true;
}

bool SetDockStrut(QWidget* window, int edge, const QRect& rect) {
    xcb_connection_t* c = Connection();
    if (c == nullptr) {
        return false;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t partial = Atom(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t plain = Atom(c, "_NET_WM_STRUT");
    // A negative edge removes both properties, so the window manager can give the space back.
    if (edge < 0) {
        xcb_delete_property(c, id, partial);
        xcb_delete_property(c, id, plain);
        xcb_flush(c);
        return true;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // left, right, top, bottom, then the start and end of each along its edge.
    uint32_t strut[12] = {};
    const auto top = static_cast<uint32_t>(rect.top());
    const auto bottom = static_cast<uint32_t>(rect.bottom());
    const auto left = static_cast<uint32_t>(rect.left());
    const auto right = static_cast<uint32_t>(rect.right());
    // Each edge sets its thickness from the root's edge and its extent along that edge. On a
    // 3840-wide root, a right dock whose left is 3240 reserves 3840-3240 = 600; a left dock whose
    // right is 599 reserves 599+1 = 600.
    switch (edge) {
        case 0:
            strut[0] = right + 1;
            strut[4] = top;
            strut[5] = bottom;
            break;
        case 1:
            strut[2] = bottom + 1;
            strut[8] = left;
            strut[9] = right;
            break;
        case 2:
            strut[1] = screen->width_in_pixels - left;
            strut[6] = top;
            strut[7] = bottom;
            break;
        // Edge 3 and any value not handled above take the bottom.
        default:
            strut[3] = screen->height_in_pixels - top;
            strut[10] = left;
            strut[11] = right;
            break;
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, partial, XCB_ATOM_CARDINAL, 32, 12, strut);
    // _NET_WM_STRUT takes the same array's first four values, the plain thicknesses.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, plain, XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_flush(c);
    return true;
}

ForegroundWindow ActiveForeignWindow(const QWidget* own) {
    ForegroundWindow result;
    xcb_connection_t* c = Connection();
    if (c == nullptr) {
        return result;
    }
    const xcb_window_t root = RootOf(c);
    const std::vector<uint32_t> active =
        Property(c, root, Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // Property gives nothing when the property is missing; none and the root window both mean no
    // program is active.
    if (active.empty() || active[0] == XCB_WINDOW_NONE || active[0] == root) {
        return result;
    }
    const xcb_window_t window = active[0];
    for (QWindow* ours : QGuiApplication::topLevelWindows()) {
        // handle() is checked first so that winId() is only asked of windows that already have a
        // native window, since winId() would create one.
        if (ours->handle() != nullptr && ours->winId() == window) {
            return result;
        }
    }
    if (own != nullptr && own->internalWinId() == window) {
        return result;
    }
    // The desktop (the file manager's icons) is not a program in front.
    const std::vector<uint32_t> types =
        Property(c, window, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    if (Contains(types, Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP"))) {
        return result;
    }
    // The geometry reply gives the size, but its position is relative to the parent, so the origin
    // is translated to root coordinates instead.
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0),
                                        nullptr),
        &free);
    if (!geometry || !origin) {
        return result;
    }
    result.valid = true;
    result.rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    result.fullScreenState = Contains(Property(c, window, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM),
                                      Atom(c, "_NET_WM_STATE_FULLSCREEN"));
    return result;
}

bool CoversMonitor(const QRect& window, const QRect& monitor) {
    // One pixel of slack: on a 1920x1080 monitor, a 1919x1079 window covers it and a 1918-wide one
    // does not.
    return monitor.width() > 10 && monitor.height() > 10 && window.width() >= monitor.width() - 1 &&
           window.height() >= monitor.height() - 1;
}

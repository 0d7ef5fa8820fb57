// Asks the running window manager for what a user asks it through the title
// bar, the way desktop tools do (a client message to the root window), and
// reads back where the window manager put a window's frame.
//   wm_request restore WINDOW   leave the maximised state
//   wm_request close WINDOW     close the window (as the title bar's close
//                               button or a task bar's "Close" would)
//   wm_request frame WINDOW     prints "LEFT TOP RIGHT BOTTOM" of the frame
//                               (outer edges, root coordinates, exclusive)
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (reply != nullptr) atom = reply->atom;
  std::free(reply);
  return atom;
}

// Sends the request `type` about `window`, with `data`, to the root window,
// as the window manager wants its requests, and waits until the server has
// handled it: a connection that closes right after writing can lose what the
// server had not read yet.
int SendToWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, const char* type,
                        const std::array<uint32_t, 5>& data) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom(c, type);
  std::copy(data.begin(), data.end(), message.data.data32);
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return 0;
}

// Where a request comes from: a user's tool.
constexpr uint32_t kUserTool = 2;

int Restore(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
  constexpr uint32_t kRemove = 0;
  return SendToWindowManager(
      c, root, window, "_NET_WM_STATE",
      {kRemove, Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"), Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"), kUserTool, 0});
}

int Close(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
  return SendToWindowManager(c, root, window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, kUserTool, 0, 0, 0});
}

int Frame(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  xcb_translate_coordinates_reply_t* origin =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
  xcb_get_property_reply_t* extents = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
  int status = 1;
  if (geometry != nullptr && origin != nullptr && extents != nullptr && extents->format == 32 &&
      xcb_get_property_value_length(extents) == 16) {
    uint32_t e[4];  // left, right, top, bottom
    std::memcpy(e, xcb_get_property_value(extents), sizeof e);
    const long left = origin->dst_x - static_cast<long>(e[0]);
    const long top = origin->dst_y - static_cast<long>(e[2]);
    const long right = origin->dst_x + geometry->width + static_cast<long>(e[1]);
    const long bottom = origin->dst_y + geometry->height + static_cast<long>(e[3]);
    std::printf("%ld %ld %ld %ld\n", left, top, right, bottom);
    status = 0;
  } else {
    std::fprintf(stderr, "wm_request: no geometry or frame extents for 0x%x\n", window);
  }
  std::free(geometry);
  std::free(origin);
  std::free(extents);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wm_request restore|close|frame WINDOW\n");
    return 2;
  }
  const std::string verb = argv[1];
  const auto window = static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0));
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    std::fprintf(stderr, "wm_request: no X display\n");
    xcb_disconnect(c);
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  int status = 2;
  if (verb == "restore") status = Restore(c, root, window);
  if (verb == "close") status = Close(c, root, window);
  if (verb == "frame") status = Frame(c, root, window);
  xcb_disconnect(c);
  return status;
}

/*
 * Wraps one end of a sequenced-packet Unix socket pair made by MakeChannelPair, which the Channel
 * then owns and closes. Send puts the message and an optional descriptor into one sendmsg call.
 * Receive first polls against a deadline, then reads one packet with a single recvmsg into a
 * per-thread buffer and takes any passed descriptor out of the control data.
 */
#include "platform/process/Channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Large enough for every message of ours; pixels travel in shared memory.
constexpr size_t kMaxMessage = 1 << 20;

}  // namespace

Channel::~Channel() {
  if (socket_ >= 0) close(socket_);
}

bool Channel::Send(const std::string& message, int fd) {
  iovec part{const_cast<char*>(message.data()), message.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  // The control buffer has room for exactly one descriptor, and it is attached only when `fd` is
  // not -1; otherwise msg_control stays null and no ancillary data is sent.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (fd >= 0) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&header);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
  }
  for (;;) {
    // MSG_NOSIGNAL turns a gone peer into an EPIPE error, returned as false, rather than a
    // SIGPIPE; a short count also gives false.
    const ssize_t sent = sendmsg(socket_, &header, MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<size_t>(sent) == message.size();
    if (errno != EINTR) return false;
  }
}

Channel::Received Channel::Receive(std::string& message, int* fd, int timeoutMs) {
  if (fd != nullptr) *fd = -1;
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so a retry after EINTR waits only for what is left: for 100 ms,
  // interrupted after 60 ms, the next poll waits about 40 ms.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  pollfd watch{socket_, POLLIN, 0};
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    const int ready = poll(&watch, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    // Any poll error other than EINTR is reported as Closed.
    if (ready < 0) return Received::Closed;
    if (ready == 0) return Received::TimedOut;
    break;
  }

  // Allocated once per thread and reused: each message is copied out of it before returning.
  static thread_local std::vector<char> buffer(kMaxMessage);
  iovec part{buffer.data(), buffer.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t got;
  do {
    // MSG_CMSG_CLOEXEC makes a received descriptor close-on-exec, so children started later do not
    // inherit it.
    got = recvmsg(socket_, &header, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  // A read of zero bytes is treated like an error: the other end is taken as gone.
  if (got <= 0) return Received::Closed;
  for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
    // The length check makes sure the header really holds a whole int before it is copied.
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len >= CMSG_LEN(sizeof(int))) {
      int received = -1;
      std::memcpy(&received, CMSG_DATA(c), sizeof received);
      if (fd != nullptr) {
        *fd = received;
      } else {
        // The caller takes no descriptor, so it is closed here rather than left open.
        close(received);
      }
    }
  }
  message.assign(buffer.data(), static_cast<size_t>(got));
  return Received::Message;
}

bool MakeChannelPair(int* first, int* second) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
  *first = pair[0];
  *second = pair[1];
  return true;
}

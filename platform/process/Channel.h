// A message channel between two processes of ours: one end of a Unix socket
// pair of sequenced packets, so each message arrives whole and on its own,
// optionally with one file descriptor. The end closes with the object.
#pragma once

#include <string>

class Channel {
 public:
  explicit Channel(int socket) : socket_(socket) {}
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // Sends one message and, when `fd` is not -1, a copy of that descriptor.
  // False when the other end is gone.
  bool Send(const std::string& message, int fd = -1);

  enum class Received { Message, Closed, TimedOut };
  // Waits at most `timeoutMs` (-1: without limit) for the next message.
  // A descriptor that came with it is stored in `*fd` (else -1); the caller
  // owns it. Closed: the other end is gone and nothing is left to read.
  Received Receive(std::string& message, int* fd, int timeoutMs);

  int Socket() const { return socket_; }

 private:
  int socket_;
};

// Makes a connected pair of channel sockets (close-on-exec); false on failure.
bool MakeChannelPair(int* first, int* second);

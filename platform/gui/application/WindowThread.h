// Work handed to the window's thread from another thread: it runs there as an
// event handler does, between messages, with the same error handling.
#pragma once

#include <functional>

// Runs `handler` on the window's thread once the message loop gets to it;
// callable from any thread. Without a running application it never runs.
void PostToWindowThread(std::function<void()> handler);

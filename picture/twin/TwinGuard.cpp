// The guard of the twin (platform/modules/Guard.h): each guarded body runs
// under an exception registration of its own at the head of the thread's
// chain of structured exception handlers, so that an exception the module
// does not handle itself — an access violation, a division by zero, a
// Windows C++ exception, anything raised — reaches it and ends the body as a
// failure. Exceptions that the module handles inside its own frames never
// get here, as on Windows. C++ exceptions of our own code are caught as in
// the native host.
#include <windows.h>

#include "platform/modules/Guard.h"

namespace guard::detail {
namespace {

// One registration in the chain, followed by where to go back to.
struct Registration {
  Registration* next;
  void* handler;
  void* resume[5];  // __builtin_setjmp's buffer
};

Registration* ChainHead() {
  Registration* head = nullptr;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

void SetChainHead(Registration* head) { __asm__ volatile("movl %0, %%fs:0" : : "r"(head) : "memory"); }

extern "C" EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT*, void*) {
  // Unwinding passes by: only a raised exception ends the body.
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) return ExceptionContinueSearch;
  auto* registration = static_cast<Registration*>(frame);
  // Back into RunGuarded, below the frames of the module, on the same stack.
  __builtin_longjmp(registration->resume, 1);
}

__attribute__((noinline)) bool RunBody(void (*body)(void*), void* context) {
  try {
    body(context);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool RunGuarded(void (*body)(void*), void* context) noexcept {
  Registration registration{};
  registration.next = ChainHead();
  registration.handler = reinterpret_cast<void*>(&GuardHandler);
  volatile bool ran = false;
  SetChainHead(&registration);
  if (__builtin_setjmp(registration.resume) == 0) {
    ran = RunBody(body, context);
  }
  // The chain as it was before, whatever the module left on it.
  SetChainHead(registration.next);
  return ran;
}

}  // namespace guard::detail

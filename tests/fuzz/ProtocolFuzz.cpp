// The window reads the picture host's answers, and the host runs code of
// others: any bytes on the channel must read inside the message, and what
// reads as a message must write back to bytes that read as the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "picture/core/Protocol.h"

namespace {

using namespace picturehost;

template <class M>
void Check(const std::string& bytes) {
  const std::optional<M> message = Decode<M>(bytes);
  if (!message) return;
  // A whole message is the bytes it came from, exactly.
  if (Encode(*message) != bytes) std::abort();
  const std::optional<M> again = Decode<M>(Encode(*message));
  if (!again || !(*again == *message)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // What the window reads from the host, and what the host reads.
  Check<ActivityReport>(bytes);
  Check<DoneReport>(bytes);
  Check<ShowOutcome>(bytes);
  Check<BindingReport>(bytes);
  Check<BindRequest>(bytes);
  Check<ShowRequest>(bytes);
  Check<ReleaseRequest>(bytes);
  Check<DescribeRequest>(bytes);
  Check<QuitRequest>(bytes);
  return 0;
}

// libFuzzer entry for the datagram parser: any bytes the socket could
// deliver, held as the receive loop holds them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "link/parser.h"

namespace {
char buffer[8192];
server_message slot;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > sizeof buffer - 1) size = sizeof buffer - 1;
  std::memcpy(buffer, data, size);
  buffer[size] = '\0';
  parse_message(buffer, slot, "FuzzTeam");
  return 0;
}

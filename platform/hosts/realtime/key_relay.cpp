// The key relay: atomics, and an eventfd that a wait polls.
#include "platform/hosts/realtime/key_relay.h"

#include <poll.h>

#include <cerrno>

namespace relief {

void KeyRelay::press() {
  presses_.fetch_add(1);
  wake_.poke();
}

void KeyRelay::close() {
  closed_.store(true);
  wake_.poke();
}

void KeyRelay::wait_for_key(const WakeDescriptor& began) {
  const std::uint64_t before = presses_.load();
  waiting_.store(true);
  began.poke();
  pollfd source{wake_.fd(), POLLIN, 0};
  while (!closed() && presses() == before) {
    if (poll(&source, 1, -1) < 0 && errno != EINTR) break;  // nothing to wait on: as if a key came
    if ((source.revents & (POLLERR | POLLNVAL)) != 0) break;
    clear_wake();
  }
  waiting_.store(false);
}

}  // namespace relief

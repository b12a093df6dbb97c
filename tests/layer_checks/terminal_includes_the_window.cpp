// Must not compile: a source of the terminal host reaching across into the
// window host, for what the real-time core holds for both.
#include "platform/hosts/terminal/terminal_host.h"
#include "platform/hosts/window/window_host.h"

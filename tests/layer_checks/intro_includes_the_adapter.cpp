// Must not compile: a source of the intro's layer reaching past its interfaces
// for the VGA adapter.
#include "intro/phases.h"
#include "platform/vga/vga_adapter.h"

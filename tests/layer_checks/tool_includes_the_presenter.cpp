// Must not compile: a tool command reaching into the window host for a header
// that needs SDL.
#include "platform/hosts/window/presenter.h"
#include "tools/commands/play_command.h"

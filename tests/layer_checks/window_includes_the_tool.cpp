// Must not compile: a source of the window host reaching up into the tool
// for the timing log it reports to.
#include "platform/hosts/window/window_host.h"
#include "tools/play/timing_log.h"

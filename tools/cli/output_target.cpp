// Writing a command's output to its file or to standard output.
#include "tools/cli/output_target.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/signals.h"
#include "tools/base/tool_errors.h"

namespace relief::tool {

// Sends a command's finished bytes to standard output for "-", and through an AtomicFile for other
// names. write_output doesn't test for a terminal, so a command calls refuse_terminal_output
// itself beforehand.
bool is_standard_output(std::string_view out) { return out == "-"; }

void refuse_terminal_output() {
  if (isatty(STDOUT_FILENO) == 1) {
    throw UsageError("--out - writes the picture to standard output, which is a terminal: redirect it (> FILE, | ...)");
  }
}

void write_output(const std::filesystem::path& out, std::span<const std::uint8_t> bytes, Overwrite overwrite) {
  StopSignals stop;
  if (!is_standard_output(out.string())) {
    AtomicFile file(out, overwrite);
    file.write(bytes);
    // Checked between write and commit, so that a signal arriving during the write still keeps the
    // output from being put in place.
    throw_if_stopped(stop);
    file.commit();
    return;
  }
  throw_if_stopped(stop);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    throw ToolError(std::string("cannot write to standard output: ") + std::strerror(errno));
  }
}

}  // namespace relief::tool

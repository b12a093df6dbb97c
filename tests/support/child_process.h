// Runs a program of ours as a child process, the way a user would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace relief::test {

struct ChildResult {
  int exit_code;  // -1 when it did not exit normally (or was killed at its deadline)
  std::string out;
  std::string err;
  int signal = 0;          // the signal that ended it, if one did (SIGKILL at the deadline too)
  bool timed_out = false;  // killed at its deadline
};

// Standard input is /dev/null; standard output and error are captured. A
// child still running at its deadline is killed and reported on its standard
// error, so that a hanging program fails its test instead of outliving it.
ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& working_dir);

// What else a child gets: environment variables set or removed, another
// standard input, and something to do to it while it runs.
struct ChildSetup {
  std::vector<std::pair<std::string, std::string>> set_env;
  std::vector<std::string> unset_env;
  int stdin_fd = -1;   // /dev/null when negative
  int stdout_fd = -1;  // captured when negative
  bool close_stdout = false;  // the child starts with standard output closed
  // A signal that reaches the child before its main starts: blocked at the
  // spawn, it waits pending, as one that comes just as the program begins.
  int signal_at_start = 0;
  std::function<void(pid_t)> while_running;
  // From the end of while_running; below each test's own ctest deadline.
  std::chrono::milliseconds deadline = std::chrono::seconds(45);
};

ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& working_dir,
                      const ChildSetup& setup);

// The one way the tests run relief-tool: with `arguments`, as run_child runs it.
ChildResult run_tool(const std::vector<std::string>& arguments, const std::filesystem::path& working_dir,
                     const ChildSetup& setup = {});

// relief-tool with `arguments` in a terminal of its own, `columns` wide
// (script(1) gives it one): what the terminal showed, its lines ended by
// "\r\n"; none where script is not installed.
std::optional<std::string> run_tool_on_a_terminal(const std::vector<std::string>& arguments,
                                                  const std::filesystem::path& working_dir, int columns = 100);

// Whom the tests run as where root would pass every permission check: nobody.
inline constexpr uid_t kUserNobody = 65534;

// `body` in a forked child that runs as a user who passes no permission
// check by being root (root's child becomes nobody; anyone else's stays who
// it is): what it returned, or nothing when the child could not change user
// or did not end normally.
std::optional<std::string> in_a_child_as_a_user(const std::function<std::string()>& body);

// How many file descriptors this process holds open now (to catch a leak).
int open_descriptors();

// Sends `signal` to `pid` once the child blocks SIGTERM (the tool's stop
// signals are then being held), or after five seconds.
void signal_when_held(pid_t pid, int signal);

}  // namespace relief::test

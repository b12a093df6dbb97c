// Child processes through posix_spawn with an argument vector.
#include "tests/support/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

// Runs programs for the tests and hands back what they printed and how they ended. run_child
// builds the child's files, arguments and environment, spawns it, lets the setup's callback act on
// it, waits under a deadline and then reads the output back from temporary files; run_tool and
// run_tool_on_a_terminal build argument lists for it. in_a_child_as_a_user takes another path: it
// forks, runs a function of this process in the child and receives its text through a pipe.
extern char** environ;

namespace relief::test {

namespace {
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// This process's environment with the setup's changes.
std::vector<std::string> child_environment(const ChildSetup& setup) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    const auto named = [&name](const std::string& other) { return other == name; };
    const bool replaced = std::any_of(setup.set_env.begin(), setup.set_env.end(),
                                      [&named](const auto& pair) { return named(pair.first); });
    // A variable that is set again is left out here and added below, so the child sees one value
    // for it; a name both set and removed ends up set.
    if (!replaced && std::none_of(setup.unset_env.begin(), setup.unset_env.end(), named)) {
      variables.push_back(variable);
    }
  }
  for (const auto& [name, value] : setup.set_env) variables.push_back(name + "=" + value);
  return variables;
}

// Waits for the child to end; kills it at the deadline. True when it had to be killed.
bool wait_or_kill(pid_t pid, std::chrono::milliseconds deadline, int& status) {
  // Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage: the system call itself.
  const auto ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  bool killed = false;
  if (ended >= 0) {
    pollfd watch{ended, POLLIN, 0};
    int ready = 0;
    do {
      // The descriptor becomes readable when the child ends, so 0 from poll means the deadline
      // passed first.
      ready = poll(&watch, 1, static_cast<int>(deadline.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
      kill(pid, SIGKILL);
      killed = true;
    }
    close(ended);
  }
  // Reaps the child whether it ended or was killed; until then its pid cannot pass to another
  // process, so the kill above hits this child.
  waitpid(pid, &status, 0);
  return killed;
}
}  // namespace

ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& working_dir) {
  return run_child(argv, working_dir, ChildSetup{});
}

ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& working_dir,
                      const ChildSetup& setup) {
  char out_name[] = "/tmp/relief-child-out-XXXXXX";
  char err_name[] = "/tmp/relief-child-err-XXXXXX";
  // Files rather than pipes take the output, so a child that prints much does not block while
  // nobody reads.
  const int out_fd = mkstemp(out_name);
  const int err_fd = mkstemp(err_name);
  if (out_fd < 0 || err_fd < 0) throw std::runtime_error("mkstemp failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (setup.stdin_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, setup.stdin_fd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  if (setup.close_stdout) {
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, setup.stdout_fd >= 0 ? setup.stdout_fd : out_fd, STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
  // A signal at the start is made pending before the program runs, by a
  // shell that sends it to itself with it blocked and then becomes the
  // program: sent from here after the spawn, it could come after a quick
  // program had finished its work.
  std::vector<std::string> spawned_argv = argv;
  if (setup.signal_at_start != 0) {
    // The shell takes the words after its script as $0, $1 and so on: for {tool, a} it execs tool
    // with the argument a, under the same pid.
    const std::vector<std::string> shell = {
        "/bin/sh", "-c", "kill -" + std::to_string(setup.signal_at_start) + " $$ && exec \"$0\" \"$@\""};
    spawned_argv.insert(spawned_argv.begin(), shell.begin(), shell.end());
  }
  std::vector<char*> args;
  // These pointers reach into spawned_argv, which must stay unchanged until the spawn.
  for (const std::string& arg : spawned_argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environment = child_environment(setup);
  std::vector<char*> env;
  for (std::string& variable : environment) env.push_back(variable.data());
  env.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (setup.signal_at_start != 0) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, setup.signal_at_start);
    // Both the mask and a pending signal survive exec, so the program starts with the signal still
    // waiting.
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(out_fd);
  close(err_fd);
  int status = 0;
  bool killed = false;
  if (spawned == 0) {
    if (setup.while_running) setup.while_running(pid);
    killed = wait_or_kill(pid, setup.deadline, status);
  }
  // An exit with 3 gives 3 and signal 0; an end by SIGTERM gives -1 and 15; a failed spawn gives
  // -1 and 0.
  ChildResult result{spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out_name), slurp(err_name),
                     spawned == 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0, killed};
  if (killed) result.err += "\n[" + argv[0] + " killed: still running at its deadline]";
  unlink(out_name);
  unlink(err_name);
  return result;
}

ChildResult run_tool(const std::vector<std::string>& arguments, const std::filesystem::path& working_dir,
                     const ChildSetup& setup) {
  std::vector<std::string> argv = {RELIEF_TOOL_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_child(argv, working_dir, setup);
}

std::optional<std::string> run_tool_on_a_terminal(const std::vector<std::string>& arguments,
                                                  const std::filesystem::path& working_dir, int columns) {
  if (run_child({"/usr/bin/env", "sh", "-c", "command -v script"}, working_dir).exit_code != 0) return std::nullopt;
  // Each word in single quotes for script's shell; ours hold none.
  std::string command = "stty cols " + std::to_string(columns) + "; '" + RELIEF_TOOL_PATH + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  return run_child({"/usr/bin/env", "script", "-qec", command, "/dev/null"}, working_dir).out;
}

void signal_when_held(pid_t pid, int signal) {
  const std::string status_path = "/proc/" + std::to_string(pid) + "/status";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < give_up) {
    std::ifstream status(status_path);
    std::string line;
    std::uint64_t blocked = 0;
    while (std::getline(status, line)) {
      if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
    }
    // Signal n is bit n - 1 of the hexadecimal mask: SIGTERM, 15, is 0x4000.
    if ((blocked & (std::uint64_t{1} << (SIGTERM - 1))) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, signal);
}

// The count takes in the entries . and .. and the descriptor opendir holds, so compare two calls
// rather than read one.
int open_descriptors() {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  while (readdir(fds) != nullptr) ++count;
  closedir(fds);
  return count;
}

std::optional<std::string> in_a_child_as_a_user(const std::function<std::string()>& body) {
  int result[2];
  // Close-on-exec keeps the write end out of programs that body starts; one still holding it would
  // delay the end of the text.
  if (pipe2(result, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    close(result[0]);
    close(result[1]);
    return std::nullopt;
  }
  if (child == 0) {
    close(result[0]);
    // The groups go first, since after setuid the child may no longer change them; the last setuid
    // must fail, which proves that root cannot be regained.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kUserNobody) != 0 || setuid(kUserNobody) != 0 || setuid(0) == 0)) {
      // _exit skips the exit handlers and buffered output copied from the parent by the fork.
      _exit(3);
    }
    const std::string text = body();
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t wrote = write(result[1], text.data() + done, text.size() - done);
      if (wrote <= 0) _exit(4);
      done += static_cast<std::size_t>(wrote);
    }
    _exit(0);
  }
  // While the parent held a write end too, read would never return 0.
  close(result[1]);
  std::string text;
  char chunk[256];
  // Reading to the end before waitpid matters: a child with more text than the pipe holds would
  // otherwise block in write while the parent waited.
  for (ssize_t got; (got = read(result[0], chunk, sizeof chunk)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  close(result[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace relief::test

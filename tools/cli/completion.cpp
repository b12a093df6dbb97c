// Writing the completion scripts.
#include "tools/cli/completion.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "tools/cli/command_line.h"
#include "tools/cli/completion_hints.h"

namespace relief::tool {

namespace {

// What the scripts say of an option in a menu: its help up to the first
// pause, a few words.
constexpr std::size_t kLongestSummary = 60;
// A pause counts only from this index on: the colon in "Video only: 60" is at index 10, so the
// summary runs past it.
constexpr std::size_t kShortestSummary = 16;

struct OptionSpec {
  std::vector<std::string> flags;  // "-q", "--quiet"
  std::string summary;
  bool takes_value = false;
  std::optional<CompletionHint> hint;
};

// What the bash, zsh and fish writers read instead of CLI11's objects, so that all three offer the
// same commands and options. There is room for one positional: a second would replace the first.
struct CommandSpec {
  std::string name;
  std::string summary;
  std::vector<OptionSpec> options;
  std::optional<OptionSpec> positional;  // convert's picture, completion's shell
};

std::string summary_of(const std::string& help) {
  // At a pause, past the first few words ("Video only: 60, 50 or 30 ...").
  std::size_t end = help.size();
  // A pause that is missing gives npos, the largest size_t, so min keeps the earliest one found or
  // the whole length. "Use this speed rating instead of the probe's: 14 or less" ends at index 44,
  // before the colon.
  for (const char* pause : {": ", "; ", " (", ". ", "\n"}) end = std::min(end, help.find(pause, kShortestSummary));
  std::string text = help.substr(0, end);
  while (!text.empty() && (text.back() == ' ' || text.back() == ',' || text.back() == '.')) text.pop_back();
  if (text.size() <= kLongestSummary) return text;
  const std::size_t cut = text.rfind(' ', kLongestSummary);
  return text.substr(0, cut == std::string::npos ? kLongestSummary : cut);
}

OptionSpec option_spec(CLI::Option& option) {
  OptionSpec described;
  for (const std::string& name : option.get_snames()) described.flags.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) described.flags.push_back("--" + name);
  described.summary = summary_of(option.get_description());
  described.takes_value = option.get_expected_max() > 0;
  described.hint = completion_hint(option);
  return described;
}

std::vector<CommandSpec> command_specs(CLI::App& app) {
  std::vector<CommandSpec> commands;
  // The filter lets every subcommand through; without one, get_subcommands returns only those
  // parsed on this command line, which during the callback is completion alone.
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    CommandSpec described{command->get_name(), summary_of(command->get_description()), {}, std::nullopt};
    for (CLI::Option* option : command->get_options()) {
      // Without a short or long name it is a positional. It has to stay out of the options,
      // because zsh_spec takes the front of the flags and needs at least one.
      if (option->get_lnames().empty() && option->get_snames().empty()) {
        described.positional = option_spec(*option);
      } else {
        described.options.push_back(option_spec(*option));
      }
    }
    commands.push_back(std::move(described));
  }
  return commands;
}

std::vector<OptionSpec> global_options(CLI::App& app) {
  std::vector<OptionSpec> options;
  for (CLI::Option* option : app.get_options()) options.push_back(option_spec(*option));
  return options;
}

std::string joined(const std::vector<std::string>& items, const std::string& between, const std::string& before = "") {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : between) + before + item;
  return out;
}

std::vector<std::string> all_flags(const std::vector<OptionSpec>& options) {
  std::vector<std::string> flags;
  for (const OptionSpec& option : options) flags.insert(flags.end(), option.flags.begin(), option.flags.end());
  return flags;
}

// In single quotes for a shell: ' as '\''.
std::string single_quoted(const std::string& text) {
  std::string out = "'";
  // Bash and zsh have no escape inside single quotes, so the string is closed, an escaped quote
  // added and the string reopened: it's becomes 'it'\''s', which fish reads the same way.
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// bash: a function that finds the command, then completes the value of the
// option before the cursor or the options themselves.
std::string bash_value(const CompletionHint& hint) {
  // Each result is shell code without a closing separator, which bash_script adds. It relies on
  // $cur, a local of _relief_tool that _relief_tool_files sees too, through bash's dynamic
  // scoping.
  switch (hint.kind) {
    case CompletionHint::Kind::Words:
      return "COMPREPLY=($(compgen -W " + single_quoted(joined(hint.items, " ")) + " -- \"$cur\"))";
    case CompletionHint::Kind::Files: return "_relief_tool_files " + joined(hint.items, " ");
    case CompletionHint::Kind::Folders:
      return "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\"))";
  }
  return "";
}

std::string bash_script(CLI::App& app) {
  const std::vector<CommandSpec> commands = command_specs(app);
  std::vector<std::string> names;
  for (const CommandSpec& command : commands) names.push_back(command.name);
  // Bash hands over --fit=cover as three words. With the cursor on cover, prev is the = sign, so
  // the word two back, --fit, takes its place; with the cursor on the = itself, cur is emptied and
  // prev is --fit already. The first word before the cursor without a leading dash is the command;
  // until there is one, the '' case offers global options after a dash and command names
  // otherwise.
  std::string out =
      "# bash completion for relief-tool, made by 'relief-tool completion bash' from its options.\n"
      "\n"
      "# Files ending in one of the arguments (in any case), and folders on the way to them.\n"
      "_relief_tool_files() {\n"
      "  local name extension\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  COMPREPLY=()\n"
      "  while IFS= read -r name; do\n"
      "    if [[ -d $name ]]; then COMPREPLY+=(\"$name\"); continue; fi\n"
      "    for extension in \"$@\"; do\n"
      "      if [[ ${name,,} == *.\"$extension\" ]]; then COMPREPLY+=(\"$name\"); break; fi\n"
      "    done\n"
      "  done < <(compgen -f -- \"$cur\")\n"
      "}\n"
      "\n"
      "_relief_tool() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n"
      "  # --fit=cover: bash splits it at the =.\n"
      "  if [[ $cur == = ]]; then cur=\n"
      "  elif [[ $prev == = ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}\n"
      "  fi\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    if [[ ${COMP_WORDS[i]} != -* ]]; then command=${COMP_WORDS[i]}; break; fi\n"
      "  done\n"
      "  case $command in\n"
      "    '')\n"
      "      if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W " +
      single_quoted(joined(all_flags(global_options(app)), " ")) +
      " -- \"$cur\"))\n"
      "      else COMPREPLY=($(compgen -W " +
      single_quoted(joined(names, " ") + " help") +
      " -- \"$cur\")); fi\n"
      "      return ;;\n"
      "    help) COMPREPLY=($(compgen -W " +
      single_quoted(joined(names, " ")) + " -- \"$cur\")); return ;;\n";
  for (const CommandSpec& command : commands) {
    out += "    " + command.name + ")\n      case $prev in\n";
    std::vector<std::string> valueless_values;
    for (const OptionSpec& option : command.options) {
      if (!option.takes_value) continue;
      // The flags form one pattern, as in -q|--quiet). An option without a hint still gets its
      // return, so nothing is offered where, say, a number is due; otherwise the script would go
      // on to the option list below.
      out += "        " + joined(option.flags, "|") + ") " + (option.hint ? bash_value(*option.hint) + "; " : "") +
             "return ;;\n";
    }
    out += "      esac\n";
    out += "      if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W " +
           single_quoted(joined(all_flags(command.options), " ")) + " -- \"$cur\"))";
    if (command.positional && command.positional->hint) out += "\n      else " + bash_value(*command.positional->hint);
    out += "; fi ;;\n";
  }
  out +=
      "  esac\n"
      "}\n"
      "complete -F _relief_tool relief-tool\n";
  return out;
}

// zsh: _arguments for each command, after the words before it are shifted off.
std::string zsh_escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Brackets and colons delimit the parts of an _arguments spec, and _describe parts a name from
    // its description at a colon, so in plain text they need a backslash: "a:b" becomes "a\:b".
    // Quoting with single_quoted must come after this, since doubling the backslash in its '\''
    // would break the quoting.
    if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string zsh_value(const CompletionHint& hint) {
  switch (hint.kind) {
    case CompletionHint::Kind::Words: return "(" + joined(hint.items, " ") + ")";
    // For mp4 and gif this gives _files -g "*.(#i)(mp4|gif)(-.)", where (#i) ignores case in what
    // follows and (-.) keeps regular files, links to them included.
    case CompletionHint::Kind::Files: return "_files -g \"*.(#i)(" + joined(hint.items, "|") + ")(-.)\"";
    case CompletionHint::Kind::Folders: return "_files -/";
  }
  return "";
}

std::string zsh_spec(const OptionSpec& option) {
  // For -q and --quiet the result starts '(-q --quiet)'{-q,--quiet}, which zsh expands into one
  // spec per name; the list in parentheses keeps it from offering either name once one is typed.
  std::string exclusion = option.flags.size() > 1 ? "(" + joined(option.flags, " ") + ")" : "";
  std::string names = option.flags.size() > 1 ? "{" + joined(option.flags, ",") + "}" : option.flags.front();
  std::string described = zsh_escaped(option.summary);
  std::string value;
  // The value part reads ":message:action"; a single space as the action shows the message and
  // offers nothing.
  if (option.takes_value)
    value = ":" + zsh_escaped(option.summary) + ":" + (option.hint ? zsh_value(*option.hint) : " ");
  // {-q,--quiet} is a brace expansion, outside the quotes.
  if (option.flags.size() > 1) {
    return single_quoted(exclusion) + names + single_quoted("[" + described + "]" + value);
  }
  return single_quoted(names + (option.takes_value ? "=" : "") + "[" + described + "]" + value);
}

std::string zsh_script(CLI::App& app) {
  const std::vector<CommandSpec> commands = command_specs(app);
  std::string out =
      "#compdef relief-tool\n"
      "# zsh completion for relief-tool, made by 'relief-tool completion zsh' from its options.\n"
      "\n"
      "_relief_tool() {\n"
      "  local -a commands\n"
      "  commands=(\n";
  for (const CommandSpec& command : commands) {
    out += "    " + single_quoted(command.name + ":" + zsh_escaped(command.summary)) + "\n";
  }
  // run_command_line rewrites help before CLI11 parses, so command_specs does not find it and each
  // script adds it by hand.
  out += "    'help:Show a command'\\''s options'\n  )\n";
  out +=
      "  if (( CURRENT == 2 )); then\n"
      "    if [[ $PREFIX == -* ]]; then\n"
      "      _arguments";
  for (const OptionSpec& option : global_options(app)) out += " " + zsh_spec(option);
  // Word 2 is the first after the program's name. Past it, shift drops the program's name and
  // CURRENT goes down with it, so _arguments takes the command for its program and counts the next
  // argument as 1, the number in the positional's spec.
  out +=
      "\n"
      "    else\n"
      "      _describe -t commands 'relief-tool command' commands\n"
      "    fi\n"
      "    return\n"
      "  fi\n"
      "  local command=$words[2]\n"
      "  shift words\n"
      "  (( CURRENT-- ))\n"
      "  case $command in\n"
      "    help) _describe -t commands 'relief-tool command' commands ;;\n";
  for (const CommandSpec& command : commands) {
    out += "    " + command.name + ")\n      _arguments -s";
    for (const OptionSpec& option : command.options) out += " \\\n        " + zsh_spec(option);
    if (command.positional) {
      out += " \\\n        " + single_quoted("1:" + zsh_escaped(command.positional->summary) + ":" +
                                             (command.positional->hint ? zsh_value(*command.positional->hint) : " "));
    }
    out += " ;;\n";
  }
  // When zsh autoloads the file, its text runs as the first call, so it must go on to call the
  // function it has just defined; when sourced, it only registers that function.
  out +=
      "  esac\n"
      "}\n"
      "\n"
      "if [[ $zsh_eval_context[-1] == loadautofunc ]]; then\n"
      "  _relief_tool \"$@\"\n"
      "else\n"
      "  compdef _relief_tool relief-tool\n"
      "fi\n";
  return out;
}

// fish: one complete line per command and option.
std::string fish_value(const CompletionHint& hint) {
  // Each result has to begin with " -x", three characters that fish_script cuts off for a
  // positional. The command substitutions are quoted, so fish runs them when it completes, not
  // when it loads the script.
  switch (hint.kind) {
    case CompletionHint::Kind::Words: return " -x -a " + single_quoted(joined(hint.items, " "));
    case CompletionHint::Kind::Files:
      return " -x -a " + single_quoted("(__relief_tool_files " + joined(hint.items, " ") + ")");
    case CompletionHint::Kind::Folders: return " -x -a '(__fish_complete_directories)'";
  }
  return "";
}

std::string fish_option(const std::string& condition, const OptionSpec& option) {
  std::string line = "complete -c relief-tool -n " + single_quoted(condition);
  // fish takes names without their dashes: --quiet becomes -l quiet and -q becomes -s q, on one
  // line because they are one option.
  for (const std::string& flag : option.flags)
    line += flag.starts_with("--") ? " -l " + flag.substr(2) : " -s " + flag.substr(1);
  if (option.takes_value) line += option.hint ? fish_value(*option.hint) : " -x";
  return line + " -d " + single_quoted(option.summary) + "\n";
}

std::string fish_script(CLI::App& app) {
  const std::vector<CommandSpec> commands = command_specs(app);
  std::vector<std::string> names;
  for (const CommandSpec& command : commands) names.push_back(command.name);
  // As a condition, this list holds until one of its words is on the command line, so global
  // options and command names are offered only before a command.
  const std::string all = joined(names, " ") + " help";
  // The closing complete -f turns off fish's own file suggestions, so files appear only where a
  // hint asks for them.
  std::string out =
      "# fish completion for relief-tool, made by 'relief-tool completion fish' from its options.\n"
      "\n"
      "# Files ending in one of the arguments (in any case), and folders on the way to them.\n"
      "function __relief_tool_files\n"
      "    for name in (commandline -ct)*\n"
      "        if test -d $name\n"
      "            echo $name/\n"
      "            continue\n"
      "        end\n"
      "        for extension in $argv\n"
      "            if string match -qi -- \"*.$extension\" $name\n"
      "                echo $name\n"
      "                break\n"
      "            end\n"
      "        end\n"
      "    end\n"
      "end\n"
      "\n"
      "complete -c relief-tool -f\n";
  for (const OptionSpec& option : global_options(app))
    out += fish_option("not __fish_seen_subcommand_from " + all, option);
  for (const CommandSpec& command : commands) {
    out += "complete -c relief-tool -n " + single_quoted("not __fish_seen_subcommand_from " + all) + " -a " +
           command.name + " -d " + single_quoted(command.summary) + "\n";
  }
  out += "complete -c relief-tool -n " + single_quoted("not __fish_seen_subcommand_from " + all) +
         " -a help -d 'Show a command'\\''s options'\n";
  out += "complete -c relief-tool -n '__fish_seen_subcommand_from help' -a " + single_quoted(joined(names, " ")) + "\n";
  for (const CommandSpec& command : commands) {
    const std::string condition = "__fish_seen_subcommand_from " + command.name;
    for (const OptionSpec& option : command.options) out += fish_option(condition, option);
    if (command.positional && command.positional->hint) {
      out += "complete -c relief-tool -n " + single_quoted(condition) +
             fish_value(*command.positional->hint).substr(3) + "\n";
    }
  }
  return out;
}

}  // namespace

std::string completion_script(CLI::App& app, Shell shell) {
  switch (shell) {
    case Shell::Bash: return bash_script(app);
    case Shell::Zsh: return zsh_script(app);
    case Shell::Fish: return fish_script(app);
  }
  return "";
}

void add_completion_command(CLI::App& app) {
  // add_option keeps a reference to this string and fills it after this function has returned; the
  // callback's copy of the pointer keeps it alive. The app is captured by reference and must
  // outlive the parse.
  auto shell = std::make_shared<std::string>();
  CLI::App* completion = app.add_subcommand(
      "completion",
      "Print the completion script for bash, zsh or fish (installed with relief-tool; for a copy of your own)");
  completion->add_option("SHELL", *shell, "bash, zsh or fish")
      ->type_name("")
      ->required()
      ->check(one_of({"bash", "zsh", "fish"}));
  completion->callback([&app, shell] {
    const Shell chosen = *shell == "zsh" ? Shell::Zsh : *shell == "fish" ? Shell::Fish : Shell::Bash;
    std::fputs(completion_script(app, chosen).c_str(), stdout);
  });
}

}  // namespace relief::tool

// How a subcommand is known to the command line: its name, the words of its
// usage line, its options with their help, its help text, and its
// procedure. Each subcommand declares itself beside its procedure; the
// program's main lists them, and the command line (command_line.h) reads
// the words against the list, prints each command's help and suggests a
// name for a mistyped one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tk {

class CommandOptions;

struct OptionDeclaration {
  std::string_view name;   // "--from"
  std::string_view value;  // what it takes, "DATE"; "" for a flag
  std::string_view help;   // one line
};

struct CommandDeclaration {
  std::string_view name;         // "report"
  std::string_view usage;        // the words after the name in its usage line
  std::string_view summary;      // one line, for the program's overview
  std::string_view description;  // the paragraphs of its help, lines of at most 78 characters
  std::vector<OptionDeclaration> options;  // its own; the common options come with every command
  int (*run)(const CommandOptions& options);
};

// Options that several commands take, with one meaning: --output, which
// CommandOutput carries out (command_output.h), and the first day of a
// range given with --to.
inline constexpr OptionDeclaration kOutputOption{"--output", "FILE", "write to FILE (- or none: standard output)"};
inline constexpr OptionDeclaration kFromOption{"--from", "DATE", "the first day (with --to; both days included)"};

// The options that every command, and the screen program, takes: --dir DIR
// and --owner-file FILE. (-h and --help, which show the help, too.)
const std::vector<OptionDeclaration>& commonOptions();

// The help of one command: its usage line, its description, its options
// and the common ones.
std::string commandHelp(const CommandDeclaration& command);

}  // namespace tk

#pragma once
// Words for the POSIX shell and back: quoting a name so that sh reads it as one literal
// word, and splitting a typed command into its words without running a shell.

#include <string>
#include <vector>

namespace tavrolin {

// Name in single quotes; a single quote inside becomes '\'' . Every byte stays literal,
// so "$(...)", backquotes, blanks and globs mean nothing to sh.
std::string ShellQuote(const std::string& Name);

// Splits Text at unquoted blanks and tabs. Single quotes keep everything literal up to
// the next single quote; double quotes keep everything but \" and \\ ; a backslash
// outside quotes keeps the next character. Nothing is expanded. Raises Exception for a
// quote that is not closed.
std::vector<std::string> SplitShellWords(const std::string& Text);

}  // namespace tavrolin

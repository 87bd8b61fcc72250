#pragma once
// The symbol file (".drc") the build writes from the table of the program's own texts.
// The table and its lookup (ProgramText) live in platform/TextTable, so that every
// module can raise its messages through it.

#include "platform/TextTable.h"

#include <string>

namespace tavrolin {

// "#define <symbol> <id>" lines, "BEGIN", then one "  <symbol>,<TAB>"<English>"" line
// each, identifiers counting from 65000 in table order.
std::string SymbolFileText();

}  // namespace tavrolin

// Random shortcut targets (the first line of a ".shortcut" file) through the parsers the
// shortcuts menu uses: the kind, the program split and its argument list, the FTP
// location. Nothing may crash; a quoted word always splits back to itself; an FTP
// location without a sealed password rebuilds to one that parses to the same fields.
#include "app/ShortcutFiles.h"
#include "panels/ShellWords.h"
#include "platform/Exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tavrolin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string Target(reinterpret_cast<const char*>(Data), Size);
    if (SplitShellWords(ShellQuote(Target)) != std::vector<std::string>{Target})
        std::abort();
    const TProgramTarget Program = SplitProgramTarget(Target);
    try {
        ProgramArguments(Program.Parameters, {"/a b", "/c"}, "/d", true);
    } catch (const Exception&) {
    }
    // A sealed password would make a key file; the rest of the grammar is covered.
    if (ShortcutKind(Target) != TShortcutKind::skFTP || Target.find("{sealed}") != std::string::npos)
        return 0;
    try {
        TFTPShortcutFields Fields = ParseFTPLocation(Target);
        Fields.StorePassword = false;
        Fields.Password.clear();
        if (Fields.Host.find_first_of(":/@") != std::string::npos || Fields.User.find_first_of(":/") != std::string::npos ||
            Fields.Port < 0)
            return 0;
        const TFTPShortcutFields Again = ParseFTPLocation(BuildFTPLocation(Fields));
        if (Again.Host != Fields.Host || Again.Port != Fields.Port || Again.Passive != Fields.Passive ||
            Again.User != Fields.User)
            std::abort();
    } catch (const Exception&) {
    }
    return 0;
}

#include "ui/StyledFrames.h"

namespace tavrolin {

namespace {

bool Styled = true;

}  // namespace

void DecideStyledFrames()
{
    // Caption painting of the program's own would fight the window manager's
    // decorations (and is impossible under Wayland): never needed on this platform.
    Styled = false;
}

bool StyledFrames()
{
    return Styled;
}

}  // namespace tavrolin

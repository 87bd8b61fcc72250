#pragma once
// Windows painting their own captions. The desktop's window manager draws every frame
// here, so the decision is always "no": windows keep the frames the desktop gives them
// and the main window shows the application title in its caption.

namespace tavrolin {

// (Re)decides StyledFrames(); once off it stays off.
void DecideStyledFrames();
bool StyledFrames();

}  // namespace tavrolin

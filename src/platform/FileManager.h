#pragma once
// The desktop's file manager, reached through the freedesktop FileManager1 D-Bus service.

#include <string>

namespace tavrolin {

// Opens the file manager with Path selected in its folder. False when no file manager
// answers on the session bus.
bool ShowInFileManager(const std::string& Path);

}  // namespace tavrolin

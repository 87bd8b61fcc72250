#pragma once
// The "Shortcuts" menu: the shortcut files of the shortcuts folder as a menu tree
// (sub-folders become sub-menus), "&Add..." and "&Browse", and editing a shortcut file
// with "Edit" (F4).

#include <QString>

#include <functional>
#include <string>

class QAction;
class QMenu;

namespace tavrolin {

class TMainForm;

// Inserts the shortcuts of Folder into Menu before Before (null: at the end); with
// AllKinds false only program shortcuts. Click gets the chosen target. Returns the
// number of items inserted; unreadable files are left out.
int BuildShortcutMenu(const std::string& Folder, QMenu& Menu, QAction* Before, bool AllKinds,
                      const std::function<void(const std::string& Target)>& Click);

// Opens or runs a target chosen in the main menu.
void OpenShortcutTarget(TMainForm& Form, const std::string& Target);

// F4 on a ".shortcut" file inside the shortcuts folder: edits it and returns true;
// false for any other file.
bool EditShortcutIfAny(TMainForm& Form, const std::string& Path);

}  // namespace tavrolin

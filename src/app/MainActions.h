#pragma once
// The main window's commands: every action and menu item with its name, category,
// caption, key and hint, created as QActions on the main window. Every action starts
// disabled; binding a handler enables it, so a command whose work is not wired is
// visibly unavailable instead of doing nothing.

#include <QAction>
#include <QKeySequence>

#include <functional>
#include <string_view>
#include <vector>

class QWidget;

namespace tavrolin {

class TMainForm;

struct TActionInfo {
    const char* Name;      // object name of the QAction
    const char* Category;  // "File", "View", "Tools", "Help"; "" for menu-only items
    const char* Caption;
    const char* Key;       // portable key text ("Ctrl+F1"), "" for none
    const char* Hint;
    int Tag;               // 1 for the sort actions: listed by hint in the keyboard reference
    bool Checkable;
    bool Checked;          // initial state of a checkable item
};

// The whole table, in the order of the action list followed by the menu-only items.
const std::vector<TActionInfo>& MainActionTable();

class TMainActions {
public:
    // Creates every action of the table as a child of Owner, added to it so that its
    // key works anywhere in the window.
    explicit TMainActions(QWidget* Owner);

    // Null for an unknown name.
    QAction* Find(std::string_view Name) const;
    // Raises Exception for an unknown name.
    QAction& Get(std::string_view Name) const;
    // Connects Handler to the action's trigger and enables the action. Errors raised by
    // the handler are shown to the user there and never reach the event loop.
    void Bind(std::string_view Name, std::function<void()> Handler);
    bool IsBound(std::string_view Name) const;

    const std::vector<QAction*>& All() const { return Actions; }

private:
    std::vector<QAction*> Actions;
};

// Runs Work and shows any error it raises, except the silent abort.
void RunGuarded(const std::function<void()>& Work);

// Installs commands of a module that is built apart from the main window (for example
// the file operations): a file defines a static TMainCommandRegistrar, and the main
// window calls every installer once its actions exist.
using TMainCommandInstaller = void (*)(TMainForm& Form, TMainActions& Actions);
struct TMainCommandRegistrar {
    explicit TMainCommandRegistrar(TMainCommandInstaller Installer);
};
void InstallRegisteredCommands(TMainForm& Form, TMainActions& Actions);

// Sort choice of the sort actions: choosing the current column toggles the direction,
// another column sorts by it ascending.
struct TSortChoice {
    int SortBy;
    bool ReverseSort;
};
TSortChoice ChooseSortColumn(TSortChoice Current, int Column);

}  // namespace tavrolin

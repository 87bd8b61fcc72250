#pragma once
// "Quick menu search" (F10): a small window listing the main menu's commands whose
// captions match what the user types; the chosen command runs once the window is gone.

#include "ui/StyleForm.h"

#include <QString>

#include <vector>

class QAction;
class QLineEdit;
class QMenuBar;
class QStatusBar;
class QTreeWidget;

namespace tavrolin {

struct TMenuSearchEntry {
    QString SearchText;  // caption without "&", lower case
    QString Title;       // caption without "&"
    QString MenuPath;    // "File | Open"
    QAction* Action = nullptr;
};

// The visible, enabled commands of Menu (sub-menus searched instead of listed), sorted
// by their search text ordinally.
std::vector<TMenuSearchEntry> CollectMenuEntries(const QMenuBar& Menu);

// Indexes into Entries of the rows for Text: the prefix matches in order, then, unless
// the pattern starts with a wildcard or ends with "?", the other contains matches.
std::vector<int> MatchMenuEntries(const std::vector<TMenuSearchEntry>& Entries, const QString& Text);

class TQuickMenuSearchForm : public TStyleForm {
    Q_OBJECT
public:
    TQuickMenuSearchForm(QWidget* Owner, const QMenuBar& Menu);
    ~TQuickMenuSearchForm() override;

    QLineEdit* SearchEdit;
    QTreeWidget* ListView;
    QStatusBar* StatusBar;

    void SearchEditChange();
    void RunSelected();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    bool HandleKey(class QKeyEvent* Key);
    void SelectRow(int Row);

    std::vector<TMenuSearchEntry> Entries;
    bool WasActive = false;
};

// Opens the window over Owner unless one is open already (then false).
bool ShowQuickMenuSearch(QWidget* Owner, const QMenuBar& Menu);

}  // namespace tavrolin

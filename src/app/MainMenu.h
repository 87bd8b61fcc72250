#pragma once
// The main menu: its structure, the menu bar built from it, and the feature
// description generated from it.

#include <QString>

#include <QStringList>

#include <vector>

class QMenuBar;
class QWidget;

namespace tavrolin {

class TMainActions;

struct TMenuItemSpec {
    const char* Action;   // action name; "-" for a separator; null for a sub-menu
    const char* Caption;  // sub-menu caption
    const char* Hint;     // symbol of a menu item's own hint, overriding the action's
    std::vector<TMenuItemSpec> Items;
};

// The menu bar's menus in order, each a sub-menu entry.
const std::vector<TMenuItemSpec>& MainMenuSpec();

void BuildMainMenu(QMenuBar& Bar, const TMainActions& Actions);
// Captions with an access key each ("&File"): the first letter not taken by an earlier
// caption; captions that bring their own "&" keep it.
QStringList WithAccessKeys(const QStringList& Captions);

// One entry of the feature description: the captions from the menu bar down, each
// without "&" and "...", joined by " | ", and the hint ending in ".".
struct TFeatureEntry {
    QString Heading;
    QString Text;
};
std::vector<TFeatureEntry> FeatureDescription(const TMainActions& Actions);
// The feature description as rich text.
QString FeatureDescriptionHtml(const std::vector<TFeatureEntry>& Entries);

// The modal "Feature description" window.
void ShowFeatureDescription(const TMainActions& Actions);

}  // namespace tavrolin

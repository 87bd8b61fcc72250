#pragma once
// The keyboard reference: fixed lines for the keys the panels handle themselves, plus
// one line per action with a shortcut, sorted; then the unsorted tail of lines.

#include <QStringList>

namespace tavrolin {

class TMainActions;

// Lines of "key<TAB>description".
QStringList KeyboardReferenceLines(const TMainActions& Actions);

// Shows the reference in its own window, "Keyboard shortcuts".
void ShowKeyboardReference(const TMainActions& Actions);

}  // namespace tavrolin

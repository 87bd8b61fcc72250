#pragma once
// "Select program language": the text language files beside the program and the
// built-in English; a new choice takes effect after a restart.

#include "ui/StyleForm.h"

#include <QStringList>

class QListWidget;

namespace tavrolin {

// "0407_German" -> the language's name from its identifier ("Deutsch" / "German"), the
// name itself when its first four characters are no hexadecimal identifier.
QString LanguageDisplayName(const QString& Language);
// The language names of the "*.lrs*" files of Folder, with "0409_English", sorted by shown name.
QStringList AvailableLanguages(const QString& Folder);

class TLanguageSelectorForm : public TStyleForm {
    Q_OBJECT
public:
    explicit TLanguageSelectorForm(QWidget* Owner);
    QListWidget* ListBox;
    QStringList Languages;
    // Stores the chosen language and loads it; says that a restart is needed.
    void ApplyChoice();
};

// With OnlyWhenChoice, nothing happens unless there are two languages or more.
void ShowLanguageSelector(bool OnlyWhenChoice);

}  // namespace tavrolin

#pragma once
// The one-line input query: a prompt, an edit and OK / Cancel.

#include "ui/StyleForm.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrolin {

// Called on every change of the edit's text, so a caller can show a live preview.
using TInputChangeHandler = std::function<void(QLineEdit& Edit)>;

class TInputQueryForm : public TStyleForm {
    Q_OBJECT
public:
    // Width is in horizontal dialog units.
    TInputQueryForm(const QString& Caption, const QString& Prompt, const QString& Text, bool Password, int Width);

    QLabel* Prompt;
    QLineEdit* Edit;
    QPushButton* OkButton;
    QPushButton* CancelButton;
};

// True on OK, with Text replaced by the edit's text; otherwise Text is unchanged.
bool InputQueryDialog(const QString& Caption, const QString& Prompt, QString& Text,
                      const TInputChangeHandler& OnChange = {}, bool Password = false, int Width = 200);

}  // namespace tavrolin

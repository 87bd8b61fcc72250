#pragma once
// TFindDialog: the non-modal "Find" window of the text view. It searches downward only;
// the text box does the searching when FindNext is emitted.

#include "ui/StyleForm.h"

class QCheckBox;
class QLineEdit;

namespace tavrolin {

class TFindDialog : public TStyleForm {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* Owner);

    QString FindText() const;
    void SetFindText(const QString& Text);
    bool MatchCase() const;
    bool WholeWord() const;
    void SetWholeWordEnabled(bool Enabled);

signals:
    void FindNext();

private:
    QLineEdit* TextEdit;
    QCheckBox* MatchCaseBox;
    QCheckBox* WholeWordBox;
};

}  // namespace tavrolin

#pragma once
// TCompareViewsSetup: the options of "Compare directories...". Made on first use and
// kept for the rest of the run, so its boxes remember their state.

#include "app/DirectoryCompare.h"
#include "ui/StyleForm.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace tavrolin {

class TCompareViewsSetup : public TStyleForm {
    Q_OBJECT
public:
    explicit TCompareViewsSetup(QWidget* Owner);

    QGroupBox* CompareGroupBox;
    QCheckBox* ModifiedCheckBox;
    QCheckBox* SizeCheckBox;
    QCheckBox* DataCheckBox;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    TCompareOptions Options() const;

    // The one dialog of the run.
    static TCompareViewsSetup& Instance(QWidget* Owner);

private:
    void DataCheckBoxClick();
    void SizeCheckBoxClick();
};

}  // namespace tavrolin

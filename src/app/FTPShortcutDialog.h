#pragma once
// TFTPShortcut: the dialog of an FTP shortcut (host, port, passive transfer, remote
// folder, user and, when asked for, the password to store).

#include "app/ShortcutFiles.h"
#include "ui/StyleForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavrolin {

class TIntegerEdit;

class TFTPShortcut : public TStyleForm {
    Q_OBJECT
public:
    explicit TFTPShortcut(QWidget* Owner);

    QLineEdit* HostEdit;
    TIntegerEdit* PortEdit;
    QCheckBox* PassiveCheckBox;
    QLineEdit* RemoteDirEdit;
    QLineEdit* UserEdit;
    QCheckBox* StorePassBox;
    QLineEdit* PasswordEdit;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void SetFields(const TFTPShortcutFields& Fields);
    TFTPShortcutFields Fields() const;
};

}  // namespace tavrolin

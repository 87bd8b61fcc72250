#pragma once
// "Properties" of a panel row: name, folder, type, size, times, owner and group, and the
// permission bits, which the user may change (applied with OK).

#include "ui/StyleForm.h"

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;

namespace tavrolin {

class TPropertiesForm : public TStyleForm {
    Q_OBJECT
public:
    // Raises the file system's error when Path cannot be read.
    TPropertiesForm(QWidget* Owner, const std::string& Path);

    // The permission bits as the boxes show them (with the bits above 0777 kept).
    std::uint32_t ChosenMode() const;
    // Writes the chosen bits when they differ from the file's; raises on failure.
    void Apply();

    std::array<QCheckBox*, 9> PermissionBoxes{};  // owner rwx, group rwx, others rwx

private:
    std::string Path;
    std::uint32_t Mode = 0;
};

// Shows the window for Path and applies the permissions on OK.
void ShowProperties(QWidget* Owner, const std::string& Path);

}  // namespace tavrolin

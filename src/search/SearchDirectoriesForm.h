#pragma once
// TSearchDirectoriesForm: the "Find or compare files" window. It searches folder trees
// by name mask, size range and contained text, or reports groups of identical or
// similar files, in an embedded directory panel whose rows carry full paths, so the
// panel's file operations work on the results. The search itself runs on a
// TSearchRunner thread; this window only adds the rows it hands over.

#include "panels/FileListSort.h"
#include "ui/StyleForm.h"

#include <functional>
#include <string>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;

namespace tavrolin {

class TDirectoryFrame;
class TFloatEdit;
struct TResultRow;
struct TSearchCriteria;

// Result of a close that asks the main window to open the focused result.
constexpr int mrSelectFile = 100;

class TSearchDirectoriesForm : public TStyleForm {
    Q_OBJECT
public:
    explicit TSearchDirectoriesForm(QWidget* Owner);
    ~TSearchDirectoriesForm() override;

    QLabel* Label1;
    QLineEdit* MaskEdit;
    QLabel* Label3;
    QLineEdit* TextEdit;
    QToolButton* TextOptionsButton;
    QMenu* TextOptionsMenu;
    QAction* CaseSensitiveItem;
    QAction* UnicodeItem;
    QAction* HexDataItem;
    TFloatEdit* MinSizeEdit;
    QLabel* Label2;
    TFloatEdit* MaxSizeEdit;
    QGroupBox* CompareGroupBox;
    QCheckBox* NameCheckBox;
    QCheckBox* SizeCheckBox;
    QCheckBox* ModifiedCheckBox;
    QCheckBox* DataCheckBox;
    QCheckBox* ImageCheckBox;
    TFloatEdit* MaxImageDiffEdit;
    QLabel* ImageDiffLabel;
    QGroupBox* DirGroupBox;
    QListWidget* DirListBox;
    QCheckBox* SubdirectoriesCheckBox;
    QPushButton* AddDirButton;
    QPushButton* RemoveDirButton;
    QPushButton* StartButton;
    QPushButton* CloseButton;
    QSplitter* Splitter;
    TDirectoryFrame* ResultFrame;
    QLabel* StatusLabel;  // the found count while a search runs, unreadable folders after

    // Opens the focused result's file; set by the main window (the viewer and the editor
    // live there). Without them the desktop's default program opens the file.
    std::function<void(const std::string& Path)> ViewFile;
    std::function<void(const std::string& Path)> EditFile;

    void AddDirectory(const QString& Folder);
    // The same with the folder's own bytes, kept for the search (a name that is not
    // UTF-8 cannot pass through the text shown).
    void AddDirectory(const std::string& Folder);
    void ClearResults();
    // Runs the search of the current settings (what "&Start" does); errors are shown.
    void StartButtonClick();
    // The full path of the focused result row; empty without one.
    std::string FocusedPath() const;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TSearchCriteria ReadCriteria() const;
    void RunSearch(const TSearchCriteria& Criteria);
    void AddResultRow(const TResultRow& Row);
    void PrepareResultList(bool CompareMode);
    void CheckBoxClicked(QCheckBox* Box);
    void AddDirButtonClick();
    void EditSelectedDirectory();
    void ResultPopup(const QPoint& Where);
    void ColumnSortClick(TFileListColumn Column);
    void OpenFocused(bool Edit);
    void ShowError(const std::exception& Error);
    void FitNameColumn();

    bool Searching = false;
};

// The group shade of a duplicate group: 177, 255, 203, 229 by group number modulo 4.
int GroupShade(int Group);
// A difference with two significant digits and "%" ("0.5%", "12%").
QString DifferenceText(double Difference);

}  // namespace tavrolin

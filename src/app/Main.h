#pragma once
// TMainForm: the main window. Two panes side by side with the splitter between them,
// the bottom bar with its modifier-following buttons, the folder label and the command
// line; it restores and saves its placement and options, keeps track of the active
// directory panel and sets the caption from it.
//
// Everything that touches what a pane holds lives in MainPanes.cpp, starting with
// CreatePaneFrames; the rest of the window does not know the panel's class.

#include "app/MainActions.h"
#include "app/ShiftSpeedbutton.h"
#include "ui/StyleForm.h"

#include <QSplitter>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QMenuBar;

namespace tavrolin {

class TDirectoryFrame;

// The splitter between the panes; its handle shows "<" or ">" towards the active pane.
class TMainSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TMainSplitter(QWidget* Parent);
    std::function<int()> ActivePane;
    // Sets the pane widths; resizing the window keeps their share of the width.
    void SetSizesKeepingShare(int Left, int Right);

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void KeepShare();
    double LeftShare = -1;  // left pane's share of both panes' width; -1 before one is set
};

// View styles of a pane's list.
enum TPanelViewStyle : int { vsThumbnails = 0, vsList = 2, vsDetails = 3 };

// The text the caption rule shows for a location: the folder label ("<location>>") and
// the application title ("<last name> - Tavrolin").
struct TCaptionTexts {
    QString FolderLabel;
    QString Title;
};
TCaptionTexts CaptionForLocation(QString Location);

// Folder the right pane opens without arguments: the current directory, unless that is
// the program folder or the home folder (where a desktop launcher starts programs), in
// which case the stored "Directory2".
QString DefaultRightDirectory(const QString& CurrentDirectory, const QString& ProgramFolder, const QString& HomeFolder,
                              const QString& StoredDirectory2);
// What "Directory1" and "Directory2" default to: the user's home folder, with "/".
QString DefaultPaneDirectory();

// The action names of the bottom bar's modifier buttons, button by button.
const std::vector<std::vector<const char*>>& BottomBarActions();

class TMainForm : public TStyleForm {
    Q_OBJECT
public:
    // Arguments: the command-line arguments after the program name.
    explicit TMainForm(QStringList Arguments);
    ~TMainForm() override;

    // Interfaces for the panels and the other windows.
    void UpdateCaption();
    void SetActiveFrame(TDirectoryFrame* Frame);
    void RecreateFileViews();
    // 1 for the left pane, 2 for the right pane, 0 when no directory panel is active.
    int ActivePane() const;
    TDirectoryFrame* ActiveFrame() const { return CurrentFrame; }
    TMainActions& Actions() { return *MainActions; }
    // Takes a path handed over by another copy; false when it cannot be shown.
    bool ReceiveHandOver(const std::string& AbsolutePath);
    // The joined argument text.
    QString ArgumentText() const { return Arguments.join(u' '); }

    // Layout.
    QMenuBar* MainMenu = nullptr;
    QWidget* Panel1 = nullptr;
    TMainSplitter* Splitter = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* BottomPanel = nullptr;
    QWidget* ButtonBar = nullptr;  // top row of BottomPanel
    QLabel* FolderLabel = nullptr;
    QComboBox* CommandEdit = nullptr;
    std::vector<TShiftSpeedButton*> ShiftButtons;

    // What each pane holds: LeftFrame/RightFrame always; LeftPanel/RightPanel only when
    // that frame is a directory panel.
    QWidget* LeftFrame = nullptr;
    QWidget* RightFrame = nullptr;
    TDirectoryFrame* LeftPanel = nullptr;
    TDirectoryFrame* RightPanel = nullptr;

    // State.
    bool SplitView = false;
    QString SplitViewDirectory;
    QString ProgramFolder;
    QString TempFolder;  // made at first show; empty before
    QString ShortcutsFolder;
    int ColorSchemeIndex = 1;
    std::array<int, 3> PanelViewStyles{vsDetails, vsDetails, vsDetails};  // [1] left, [2] right
    int ThumbnailSize = 160;
    double DefaultCropRatio = 0;
    bool DockOnNextResize = false;
    TShiftState ModifierState = 0;

    void ApplyColorScheme(int Index);
    // Applies a new modifier state to the bottom bar.
    void ModifierStateChanged(TShiftState State);

    // Split file view (MainSplitView.cpp): the other pane holds a viewer that follows the
    // active panel. EndSplitView with KeepDirectory false leaves the new panel on the
    // drive list.
    void StartSplitView();
    void EndSplitView(bool KeepDirectory);
    QWidget* SplitViewer = nullptr;  // the embedded viewer frame while SplitView

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildLayout();
    void BindActions();
    void FirstShow();
    void BuildBottomBar();
    void LayOutButtonBar();
    bool RestoreWindowPlacement();
    void SaveWindowPlacement();
    void ReadOptions();
    void SaveSettings();
    void ResizeHandler();
    void HandleArguments();
    void OpenDefaultRightPanel();
    void ScheduleModifierCheck();
    void ApplicationActivated();
    void UpdateActionStates();
    void SetViewStyle(int Style);
    void AskText(const QString& Caption, const QString& Prompt, const char* Key, int Width);
    void AskThumbnailSize();
    void AskCropRatio();
    void ToggleSyncMode();
    void ExitAndCleanRegistry();
    void ShowAbout();

    // Pane glue (MainPanes.cpp).
    void CreatePaneFrames();
    TDirectoryFrame* CreateDirectoryPane(int Pane);
    QString ActiveLocationText() const;
    // Folder names are bytes: one that is not valid UTF-8 is kept exactly.
    std::string PaneDirectory(int Pane) const;
    void OpenPaneDirectory(int Pane, const std::string& Directory);
    bool OpenPathArgument(const QString& Path);
    void ApplyPaneViewStyle(int Pane);
    void RestorePaneSettings(int Pane);
    void SavePaneSettings(int Pane);
    void FocusPane(int Pane);
    bool ReceiveInActivePanel(const QString& Folder, const QString& Name);

    QStringList Arguments;
    std::unique_ptr<TMainActions> MainActions;
    TDirectoryFrame* CurrentFrame = nullptr;
    bool Shown = false;
    bool ResizeHooked = false;
    bool ModifierCheckPending = false;
};

}  // namespace tavrolin

#pragma once
// TViewerLink: what a directory panel knows of the file viewer that follows its focused
// row. The viewer implements it; the panel library never depends on the viewer library.

#include <QString>

class QObject;

#include <string>

namespace tavrolin {

class TDirectoryFrame;

class TViewerLink {
public:
    virtual ~TViewerLink() = default;

    // Shows a file, or a directory when DirectoryInfo (the row's type text) is not empty.
    // PrefetchName is the file the panel expects to be shown next, or empty.
    virtual void ShowFile(const std::string& FileName, const QString& DirectoryInfo,
                          const std::string& PrefetchName) = 0;
    // Clears the view and closes any file the viewer holds open.
    virtual void ResetView() = 0;
    // The file shown changed on disk: reload it when the view kind asks for it.
    virtual void FileChangedOnDisk() = 0;
    // The panel attaches (Panel) or detaches (null) the viewer; called by AttachViewer only.
    virtual void SetFollowedPanel(TDirectoryFrame* Panel) = 0;
    // The object whose destruction ends the viewer (so a holder can tell it is gone).
    virtual QObject* LinkObject() = 0;
};

}  // namespace tavrolin

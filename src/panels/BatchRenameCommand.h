#pragma once
// "Auto rename..." and "Move to sub folders..." on the marked rows of a panel: the mask
// query with its live preview, the progress window, the undo script in the command
// output file and the report of what failed.

#include "panels/BatchRename.h"

#include <functional>
#include <string>

class QWidget;

namespace tavrolin {

class TDirectoryFrame;

// Gives a fresh command-output file (the old one removed) to write the undo script to.
using TOutputFileSource = std::function<std::string()>;

// Does nothing in a container or on the drive list. Cancel in the query ends silently;
// a cancel in the progress window keeps what was done (and its undo lines).
void RunBatchRenameCommand(TDirectoryFrame& Panel, TBatchMode Mode, QWidget* Owner,
                           const TOutputFileSource& OutputFile);

}  // namespace tavrolin

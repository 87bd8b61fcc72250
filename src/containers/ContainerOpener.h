#pragma once
// The one place that knows the concrete containers: it makes the right one for a
// location, lists a location into a file list model the way a panel shows it, and is
// installed into the panels by an explicit call (the program at start, the bench tool
// in its main), since a registrar inside a static library would not be linked.

#include "containers/ArchiveWrapper.h"
#include "containers/FTPWrapper.h"
#include "panels/DirectoryViewUtils.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrolin {

class TFileListModel;

// The prompt the FTP containers use (TPasswordPrompt, FTPWrapper.h); empty: a location
// without a password fails. The bench installs one that raises, so nothing waits.
void SetPasswordPrompt(TPasswordPrompt Prompt);
const TPasswordPrompt& PasswordPrompt();

// Makes the container of Location (reading the archive or connecting); raises on failure.
std::unique_ptr<TArchiveWrapper> CreateContainer(const TContainerLocation& Location, const TProgressCallback& Progress);

// The container prefix as it may be shown and stored: an FTP password is dropped.
std::string ShownContainerPrefix(const TContainerLocation& Location);

// Whether Container is the one Location names (the panel then reuses it).
bool IsSameContainer(const TArchiveWrapper& Container, const TContainerLocation& Location);

// Clears Model and lists Location in it as a panel shows it: ".." first for archives,
// and for FTP when the path is not the root. Container is reused when it is the same
// one, else replaced by a new one.
void ListContainerLocation(const TContainerLocation& Location, TFileListModel& Model,
                           std::unique_ptr<TArchiveWrapper>& Container, const TProgressCallback& Progress = {},
                           bool IncludeParent = true);

// The container location that Text names (by a marker in the name, or by the first bytes
// of a file followed by "/"), or Kind None for a folder or anything else.
TContainerLocation ContainerLocationOf(const std::string& Text);

// Lists Text into Model as ListContainerLocation does, without the ".." row (as a
// folder is listed for the bench tool), when it names a container location; false
// (and nothing done) otherwise.
bool ListIfContainerLocation(const std::string& Text, TFileListModel& Model);

// The program's prompt: the input query "FTP connection" with the password hidden.
TPasswordPrompt DialogPasswordPrompt();
// The bench tool's prompt: raises, so nothing waits for an answer.
TPasswordPrompt FailingPasswordPrompt();

// Installs the panels' opener and the container factory of "Add to ZIP"; pins the
// local time zone (PinLocalTimeZone), so it must be called at start, before threads run.
void InstallContainerOpener(TPasswordPrompt Prompt);

}  // namespace tavrolin

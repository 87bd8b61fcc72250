#include "app/ProgramFormats.h"

#include "app/Main.h"
#include "app/MainActions.h"
#include "imaging/ImageLoaders.h"
#include "ui/FormatAssociation.h"

namespace tavrolin {

std::string ProgramFormatList()
{
    // The registry's list starts with the union of all its patterns, which is no format.
    const std::string Images = ImageLoaders().BuildFilterList();
    std::size_t Start = Images.find('|');
    Start = Start == std::string::npos ? Images.size() : Images.find('|', Start + 1);
    return "RAR archive (*.rar)|*.rar|ZIP archive (*.zip)|*.zip|" +
           (Start == std::string::npos ? std::string() : Images.substr(Start + 1));
}

std::vector<int> ProgramFormatIcons() { return {0, 0, 1}; }

void ShowProgramFormatAssociations(bool FirstRun)
{
    ShowFormatAssociations(ProgramFormatList(), ProgramFormatIcons(), false, FirstRun, false);
}

namespace {

void InstallAssociationCommands(TMainForm&, TMainActions& Actions)
{
    Actions.Bind("FileFormatAssociationsItem", [] { ShowProgramFormatAssociations(false); });
}

const TMainCommandRegistrar AssociationCommands(InstallAssociationCommands);

}  // namespace

}  // namespace tavrolin

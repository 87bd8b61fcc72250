// tavrolin-bench mime-associate EXTENSION... [--remove]: makes the program the opener of
// each extension in the user's mimeapps.list (or takes it back), as the association
// window does; prints "EXTENSION<TAB>MIME type<TAB>associated|not associated".
#include "BenchCommand.h"

#include "app/ProgramFormats.h"
#include "platform/FileAssociations.h"
#include "ui/FormatAssociation.h"

#include <QStandardPaths>

#include <cstdio>

namespace {

// The program the desktop should start: the installed one on PATH, else the build's.
std::string ProgramPath()
{
    const QString OnPath = QStandardPaths::findExecutable(QStringLiteral("tavrolin"));
    return OnPath.isEmpty() ? std::string(TAVROLIN_PROGRAM_PATH) : OnPath.toStdString();
}

int RunMimeAssociate(const std::vector<std::string>& Arguments)
{
    bool Remove = false;
    std::vector<std::string> Extensions;
    for (const std::string& Argument : Arguments) {
        if (Argument == "--remove")
            Remove = true;
        else
            Extensions.push_back(tavrolin::NormalizeExtension(Argument));
    }
    if (Extensions.empty()) {
        std::fprintf(stderr, "usage: tavrolin-bench mime-associate EXTENSION... [--remove]\n");
        return 2;
    }
    const std::vector<tavrolin::TFormatChoice> Choices =
        tavrolin::ParseFormatList(tavrolin::ProgramFormatList(), tavrolin::ProgramFormatIcons());
    for (const std::string& Extension : Extensions) {
        if (Remove) {
            if (tavrolin::IsAssociatedWith(Extension, "Tavrolin"))
                tavrolin::AssociateExtension(Extension, {});
        } else {
            tavrolin::TFormatChoice Choice{{}, Extension, 0};
            for (const tavrolin::TFormatChoice& Known : Choices)
                if (Known.Extension == Extension)
                    Choice = Known;
            std::string Description = Choice.Description;
            while (!Description.empty() && Description.back() == ' ')
                Description.pop_back();
            tavrolin::AssociateExtension(Extension, "Tavrolin", Description, Choice.IconIndex, ProgramPath());
        }
        std::printf("%s\t%s\t%s\n", Extension.c_str(), tavrolin::MimeTypeForExtension(Extension).c_str(),
                    tavrolin::IsAssociatedWith(Extension, "Tavrolin") ? "associated" : "not associated");
    }
    return 0;
}

const tavrolin::bench::TBenchCommandRegistrar MimeAssociateCommand("mime-associate", "EXTENSION... [--remove]",
                                                                   RunMimeAssociate);

}  // namespace

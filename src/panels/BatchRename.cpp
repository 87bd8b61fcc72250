#include "panels/BatchRename.h"

#include "panels/NameMask.h"
#include "panels/PerformanceTimer.h"
#include "panels/ShellWords.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "ui/ProgramTexts.h"

#include <cerrno>

namespace tavrolin {

namespace {

std::string Quoted(const std::string& Text)
{
    return "\"" + Text + "\"";
}

std::string FolderOf(const std::string& Directory)
{
    return Directory.size() > 1 && Directory.back() == '/' ? Directory.substr(0, Directory.size() - 1) : Directory;
}

}  // namespace

TBatchResult RunBatchRename(TBatchMode Mode, const std::string& Directory, const std::vector<TBatchFile>& Files,
                            const std::string& Mask, const TBatchStep& Step)
{
    TBatchResult Result;
    Result.Done.assign(Files.size(), false);
    int Counter = 0;
    for (std::size_t Index = 0; Index < Files.size(); ++Index) {
        const TBatchFile& File = Files[Index];
        const std::string Produced = ApplyNameMask(File.Name, Mask, ++Counter, Directory, File.FileTime);
        const bool Moving = Mode == TBatchMode::bmMoveToSubfolders;
        const std::string NewName = Moving ? Produced + "/" + File.Name : Produced;
        if (Step) {
            try {
                Step(File.Name + " -> " + NewName);
            } catch (const EAbort&) {
                Result.Cancelled = true;
                break;
            }
        }
        try {
            if (Moving) {
                if (Produced.empty())
                    RaiseSystemError(EINVAL);
                CreateFolderPath(Directory + Produced, 0777);
            } else if (NewName == File.Name) {
                Result.Done[Index] = true;
                continue;
            } else if (NewName.empty() || NewName.find('/') != std::string::npos) {
                // A rename stays in its folder; a "/" from the mask would move the file.
                RaiseSystemError(EINVAL);
            }
            RenameNoReplace(Directory + File.Name, Directory + NewName);
            Result.Done[Index] = true;
            Result.Moves.push_back({File.Name, NewName});
        } catch (const EFileSystem& Failure) {
            ++Result.Failures;
            Result.LastError = Failure.Message() + " " + Quoted(File.Name) + " -> " + Quoted(NewName);
        }
    }
    return Result;
}

std::string BatchUndoScript(TBatchMode Mode, const std::string& Directory, const std::string& Mask,
                            const TBatchResult& Result)
{
    std::string Comment = Mask;
    for (char& Character : Comment)
        if (Character == '\n' || Character == '\r')
            Character = ' ';
    std::string Script = "#!/bin/sh\n# Undo ";
    Script += Mode == TBatchMode::bmAutoRename ? "auto rename " : "move to sub folders ";
    Script += Comment + "\ncd -- " + ShellQuote(FolderOf(Directory)) + " || exit 1\n";
    for (auto Move = Result.Moves.rbegin(); Move != Result.Moves.rend(); ++Move)
        Script += "mv -n -- " + ShellQuote(Move->To) + " " + ShellQuote(Move->From) + "\n";
    return Script;
}

std::string BatchFailureMessage(TBatchMode Mode, const TBatchResult& Result)
{
    if (Result.Failures == 0)
        return {};
    return ProgramMessage(Mode == TBatchMode::bmAutoRename ? "SNotRenamed" : "SNotMoved",
                          {std::to_string(Result.Failures), PluralSuffix(Result.Failures)}) +
           "\n" + Result.LastError;
}

std::vector<std::string> MaskHelpLines(TBatchMode Mode)
{
    // Symbol, then its explanation's symbol.
    static const std::pair<const char*, const char*> Help[] = {
        {">x\t\t\t", "SMaskRemoveUntil"},          {">:\t\t\t", "SMaskRemoveUntilExtension"},
        {"|\t\t\t", "SMaskRemoveCharacter"},       {"<\t\t\t", "SMaskRemovePrevious"},
        {"*x\t\t\t", "SMaskIncludeUntil"},         {"?\t\t\t", "SMaskIncludeCharacter"},
        {":x\t\t\t", "SMaskFileNumber"},           {":\"yy-mm-dd hh-nn-ss\"\t", "SMaskTimestamp"},
        {"\"\t\t\t", "SMaskUpperCase"}};
    std::vector<std::string> Lines;
    for (const auto& [Symbol, Explanation] : Help)
        Lines.push_back(Symbol + ProgramText(Explanation).toStdString());
    if (Mode == TBatchMode::bmMoveToSubfolders)
        Lines.erase(Lines.begin() + 1);
    return Lines;
}

std::string MaskPrompt(TBatchMode Mode, const std::string* Preview)
{
    std::string Prompt = ProgramText("SMaskSymbols").toStdString() + "\n";
    const std::vector<std::string> Lines = MaskHelpLines(Mode);
    for (std::size_t Index = 0; Index < Lines.size(); ++Index)
        Prompt += Lines[Index] + (Index + 1 < Lines.size() ? "\n" : "");
    if (Preview)
        Prompt += "\n\n" + Quoted(*Preview) + "\n\n" + ProgramText("SMaskLabel").toStdString();
    else
        Prompt += "\n\n\n\n" + ProgramText("SMaskLabel").toStdString();
    return Prompt;
}

std::string MaskPreview(TBatchMode Mode, const std::string& Directory, const TBatchFile& First,
                        const std::string& Mask, bool& Valid)
{
    Valid = false;
    if (Mask.empty())
        return {};
    try {
        const std::string Produced = ApplyNameMask(First.Name, Mask, 1, Directory, First.FileTime);
        Valid = true;
        return Mode == TBatchMode::bmMoveToSubfolders ? Produced + "/" + First.Name : Produced;
    } catch (const Exception&) {
        return "?";
    }
}

}  // namespace tavrolin

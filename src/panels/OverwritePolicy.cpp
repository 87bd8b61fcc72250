#include "panels/OverwritePolicy.h"

#include "platform/FileSystem.h"
#include "ui/ProgramTexts.h"

namespace tavrolin {

TConflictDecision TOverwritePolicy::Decide(const std::string& Target, bool SameFile, bool SeveralRows,
                                           TConflictQuestion Question)
{
    // Overwriting a file with itself would only lose it, so "all" never means that.
    if (Mode == owOverwriteAll && !SameFile)
        return TConflictDecision::cdOverwrite;
    if (Mode == owSkipAll)
        return TConflictDecision::cdSkip;
    if (Mode == owRenameAll && Question == TConflictQuestion::cqWithRename)
        return TConflictDecision::cdRename;
    if (Stopwatch)
        Stopwatch->PauseStopwatch();
    struct TResume {
        TStopwatch* Stopwatch;
        ~TResume() { if (Stopwatch) Stopwatch->ResumeStopwatch(); }
    } Resume{Stopwatch};
    return AskUser(Target, SameFile, SeveralRows, Question);
}

TConflictDecision TOverwritePolicy::AskUser(const std::string& Target, bool SameFile, bool SeveralRows,
                                            TConflictQuestion Question)
{
    const std::string Message = ProgramText("SOverwriteFile", {QString::fromStdString(Target)}).toStdString();
    std::vector<TAnswer> Choices;
    TQuestionStyle Style = TQuestionStyle::qsCustomButtons;
    using enum TAnswer;
    if (Question == TConflictQuestion::cqWithoutRename) {
        Style = TQuestionStyle::qsStandard;
        Choices = {anYes, anNo, anYesToAll, anNoToAll, anCancel};
        if (SameFile)
            Choices = {anNo, anNoToAll, anCancel};
    } else if (SameFile) {
        Choices = SeveralRows ? std::vector<TAnswer>{anNo, anRename, anRenameAll, anCancel}
                              : std::vector<TAnswer>{anRename, anCancel};
    } else {
        Choices = SeveralRows ? std::vector<TAnswer>{anYes, anNo, anYesToAll, anNoToAll, anRename, anRenameAll, anCancel}
                              : std::vector<TAnswer>{anYes, anNo, anRename, anCancel};
    }
    const TAnswer Answer = Questions.Ask(Style, Message, Choices);
    bool Offered = false;
    for (TAnswer Choice : Choices)
        Offered = Offered || Choice == Answer;
    if (!Offered)
        throw EAbort();
    switch (Answer) {
    case anYes: return TConflictDecision::cdOverwrite;
    case anNo: return TConflictDecision::cdSkip;
    case anYesToAll: Mode = owOverwriteAll; return TConflictDecision::cdOverwrite;
    case anNoToAll: Mode = owSkipAll; return TConflictDecision::cdSkip;
    case anRename: return TConflictDecision::cdRename;
    case anRenameAll: Mode = owRenameAll; return TConflictDecision::cdRename;
    default: throw EAbort();
    }
}

std::string MakeCopyName(const std::string& Path)
{
    const std::size_t Slash = Path.rfind('/');
    const std::size_t NameStart = Slash == std::string::npos ? 0 : Slash + 1;
    std::size_t Dot = Path.rfind('.');
    // A name whose only dot leads (".bashrc") is all stem: the copy stays hidden.
    if (Dot == std::string::npos || Dot <= NameStart)
        Dot = Path.size();
    const std::string Before = Path.substr(0, Dot);
    const std::string After = Path.substr(Dot);
    for (int Number = 1;; ++Number) {
        std::string Candidate = Before + " (Copy " + std::to_string(Number) + ")" + After;
        if (!ReadFileStatus(Candidate).Exists())
            return Candidate;
    }
}

}  // namespace tavrolin

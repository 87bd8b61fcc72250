// tavrolin-bench copy|move SOURCE... DESTINATION [--overwrite=yes|no|rename] [--progress]
// (a move has no rename), tavrolin-bench delete SOURCE...
// tavrolin-bench mask NAME MASK [--counter N] [--time YYYY-MM-DDTHH:MM:SS]
// The panel's file operations without windows; questions are answered from the flag.
#include "BenchCommand.h"

#include "panels/FileOperations.h"
#include "panels/NameMask.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <ctime>

namespace tavrolin::bench {

namespace {

// Conflicts take the flag's answer, and only when the question offers it: otherwise the
// command stops with an error (an answer the box has not is never guessed at).
class TFlagAnswers : public TOperationQuestions {
public:
    explicit TFlagAnswers(TAnswer Preferred) : Preferred(Preferred) {}
    TAnswer Ask(TQuestionStyle, const std::string& Message, const std::vector<TAnswer>& Choices) override
    {
        for (TAnswer Choice : Choices)
            if (Choice == Preferred)
                return Choice;
        throw Exception("--overwrite=" + AnswerName(Preferred) + " is not an answer to: " + Message);
    }
    void Inform(TReportKind, const std::string& Message) override { std::fprintf(stderr, "%s\n", Message.c_str()); }

    static std::string AnswerName(TAnswer Answer)
    {
        switch (Answer) {
        case TAnswer::anYes: return "yes";
        case TAnswer::anNo: return "no";
        case TAnswer::anRename: return "rename";
        default: return "?";
        }
    }

private:
    TAnswer Preferred;
};

// Lets pending events run at every check, as the progress window does.
class TEventProgress : public TSilentProgress {
public:
    bool CheckAbort() override
    {
        QCoreApplication::processEvents();
        return false;
    }
    void SetLabel(const std::string& Text) override { Label = Text; }
    std::string Label;
};

struct TFileOpArguments {
    std::vector<std::string> Paths;
    TAnswer Overwrite = TAnswer::anNo;
    bool Progress = false;
};

TFileOpArguments ParseFileOpArguments(const std::vector<std::string>& Arguments)
{
    TFileOpArguments Result;
    for (const std::string& Argument : Arguments) {
        if (Argument == "--overwrite=yes")
            Result.Overwrite = TAnswer::anYes;
        else if (Argument == "--overwrite=no")
            Result.Overwrite = TAnswer::anNo;
        else if (Argument == "--overwrite=rename")
            Result.Overwrite = TAnswer::anRename;
        else if (Argument == "--progress")
            Result.Progress = true;
        else if (Argument.rfind("--", 0) == 0)
            throw Exception("unknown option " + Argument);
        else
            Result.Paths.push_back(Argument);
    }
    return Result;
}

TOperationRequest RequestFor(const std::vector<std::string>& Sources)
{
    TOperationRequest Request;
    for (const std::string& Source : Sources) {
        const std::string Path = AbsolutePath(Source, CurrentDirectory());
        const TFileStatus Status = ReadFileStatus(Path);
        if (!Status.Exists())
            throw Exception("not found: " + Source);
        TOperationItem Item;
        Item.Caption = Path;
        Item.IsDirectory = Status.IsDirectory();
        Item.Size = Status.Size;
        Request.Items.push_back(Item);
    }
    return Request;
}

int RunTransfer(TCopyJob::TJobKind Kind, const std::vector<std::string>& Arguments)
{
    TFileOpArguments Parsed = ParseFileOpArguments(Arguments);
    if (Parsed.Paths.size() < 2)
        throw Exception("needs SOURCE... DESTINATION");
    // The move's question has Yes and No only.
    if (Kind == TCopyJob::jkMove && Parsed.Overwrite == TAnswer::anRename)
        throw Exception("--overwrite=rename: a move offers no Rename; nothing was moved");
    const std::string Destination = Parsed.Paths.back();
    Parsed.Paths.pop_back();
    TOperationRequest Request = RequestFor(Parsed.Paths);
    Request.DestinationDirectory = ParseDestination(Destination, CurrentDirectory(), true).Directory;
    TFlagAnswers Answers(Parsed.Overwrite);
    TSilentProgress Silent;
    TEventProgress Events;
    TOverwriteMode Mode = owAsk;
    const TOperationOutcome Outcome = RunLocalTransfer(
        Kind, std::move(Request), Answers, Parsed.Progress ? static_cast<TOperationProgress&>(Events) : Silent, Mode);
    const std::string Summary = SpeedSummary(Outcome.BytesCopied, Outcome.ElapsedMs);
    if (!Summary.empty())
        std::printf("%s\n", Summary.c_str());
    return Outcome.Failures == 0 ? 0 : 1;
}

int RunDeleteCommand(const std::vector<std::string>& Arguments)
{
    TFileOpArguments Parsed = ParseFileOpArguments(Arguments);
    if (Parsed.Paths.empty())
        throw Exception("needs SOURCE...");
    TFlagAnswers Answers(TAnswer::anYes);  // the delete's questions are confirmed
    TSilentProgress Progress;
    return RunDelete(RequestFor(Parsed.Paths), false, Answers, Progress).Failures == 0 ? 0 : 1;
}

int ParseNumber(const std::string& Text, int Minimum, int Maximum)
{
    int Value = 0;
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Result.ec != std::errc() || Result.ptr != Text.data() + Text.size() || Value < Minimum || Value > Maximum)
        throw Exception("bad number " + Text);
    return Value;
}

std::uint32_t ParseTime(const std::string& Text)
{
    // YYYY-MM-DDTHH:MM:SS
    if (Text.size() != 19 || Text[4] != '-' || Text[7] != '-' || Text[10] != 'T' || Text[13] != ':' || Text[16] != ':')
        throw Exception("bad time " + Text + " (YYYY-MM-DDTHH:MM:SS)");
    TDateTimeFields Fields;
    Fields.Year = ParseNumber(Text.substr(0, 4), 1980, 2107);
    Fields.Month = ParseNumber(Text.substr(5, 2), 1, 12);
    Fields.Day = ParseNumber(Text.substr(8, 2), 1, 31);
    Fields.Hour = ParseNumber(Text.substr(11, 2), 0, 23);
    Fields.Minute = ParseNumber(Text.substr(14, 2), 0, 59);
    Fields.Second = ParseNumber(Text.substr(17, 2), 0, 59);
    return FieldsToDosTime(Fields);
}

int RunMask(const std::vector<std::string>& Arguments)
{
    std::vector<std::string> Words;
    int Counter = 1;
    const std::int64_t Now = std::int64_t(std::time(nullptr));
    std::uint32_t Time = LocalSecondsToDosTime(Now + LocalTimeOffsetSeconds(Now));
    try {
        for (std::size_t Index = 0; Index < Arguments.size(); ++Index) {
            const std::string& Argument = Arguments[Index];
            if ((Argument == "--counter" || Argument == "--time") && Index + 1 < Arguments.size()) {
                const std::string& Value = Arguments[++Index];
                if (Argument == "--counter")
                    Counter = ParseNumber(Value, 0, 2147483647);
                else
                    Time = ParseTime(Value);
            } else {
                Words.push_back(Argument);
            }
        }
        if (Words.size() != 2)
            throw Exception("needs NAME MASK");
        std::printf("%s\n", ApplyNameMask(Words[0], Words[1], Counter, "", Time).c_str());
        return 0;
    } catch (const Exception& Error) {
        std::printf("error: %s\n", Error.what());
        return 1;
    }
}

const TBenchCommandRegistrar CopyCommand("copy", "SOURCE... DESTINATION [--overwrite=yes|no|rename] [--progress]",
                                         [](const std::vector<std::string>& Arguments) {
                                             return RunTransfer(TCopyJob::jkCopy, Arguments);
                                         });
const TBenchCommandRegistrar MoveCommand("move", "SOURCE... DESTINATION [--overwrite=yes|no] [--progress]",
                                         [](const std::vector<std::string>& Arguments) {
                                             return RunTransfer(TCopyJob::jkMove, Arguments);
                                         });
const TBenchCommandRegistrar DeleteCommand("delete", "SOURCE...", RunDeleteCommand);
const TBenchCommandRegistrar MaskCommand("mask", "NAME MASK [--counter N] [--time YYYY-MM-DDTHH:MM:SS]", RunMask);

}  // namespace

}  // namespace tavrolin::bench

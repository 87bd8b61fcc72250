#include "app/DirectoryCompare.h"

#include "app/ConsoleLine.h"
#include "app/ShortcutFiles.h"
#include "panels/ShellWords.h"
#include "platform/FileCompare.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <map>

namespace tavrolin {

namespace {

std::map<std::string, std::size_t> IndexByName(const std::vector<TCompareRow>& Rows)
{
    std::map<std::string, std::size_t> Index;
    for (std::size_t Row = 0; Row < Rows.size(); ++Row)
        Index.emplace(Rows[Row].Name, Row);
    return Index;
}

}  // namespace

std::vector<bool> MarkDifferences(const std::vector<TCompareRow>& A, const std::vector<TCompareRow>& B,
                                  const TCompareOptions& Options, const TSameData& SameData)
{
    const std::map<std::string, std::size_t> Other = IndexByName(B);
    std::vector<bool> Marks(A.size(), false);
    for (std::size_t Row = 0; Row < A.size(); ++Row) {
        const TCompareRow& Mine = A[Row];
        if (Mine.Kind == ekParent)
            continue;
        const auto Found = Other.find(Mine.Name);
        if (Found == Other.end()) {
            Marks[Row] = true;
            continue;
        }
        const TCompareRow& Theirs = B[Found->second];
        bool Differs = Mine.Kind != Theirs.Kind || (Options.Modified && Mine.Modified != Theirs.Modified) ||
                       ((Options.Size || Options.Data) && (Mine.Kind == ekDirectory || Mine.Kind == ekFile) &&
                        Mine.Size != Theirs.Size);
        if (!Differs && Options.Data && Mine.Kind == ekFile && SameData)
            Differs = !SameData(Mine.Name);
        Marks[Row] = Differs;
    }
    return Marks;
}

std::vector<bool> MarkCounterparts(const std::vector<TCompareRow>& B, const std::vector<TCompareRow>& A,
                                   const std::vector<bool>& MarksOfA)
{
    const std::map<std::string, std::size_t> Other = IndexByName(A);
    std::vector<bool> Marks(B.size(), false);
    for (std::size_t Row = 0; Row < B.size(); ++Row) {
        if (B[Row].Kind == ekParent)
            continue;
        const auto Found = Other.find(B[Row].Name);
        Marks[Row] = Found == Other.end() || MarksOfA[Found->second];
    }
    return Marks;
}

std::string CompareFilesMessage(const std::string& Path1, const std::string& Path2)
{
    const TFileStatus First = ReadFileStatus(Path1);
    const TFileStatus Second = ReadFileStatus(Path2);
    for (const auto* Status : {&First, &Second})
        if (!Status->Exists())
            RaiseSystemError(ENOENT);
    if (First.Size != Second.Size)
        return ProgramMessage("SSizesDiffer");
    return ProgramMessage(FilesEqual(Path1, Path2) ? "SFilesIdentical" : "SContentsDiffer");
}

TToolCommand CompareToolCommand(const std::string& Command, const std::string& Path1, const std::string& Path2)
{
    const TProgramTarget Target = SplitProgramTarget(Command);
    if (Target.Program.empty())
        throw Exception(ProgramMessage("SNoCompareTool"));
    TToolCommand Tool;
    Tool.Program = ResolveProgram(Target.Program, "/");
    if (Tool.Program.empty())
        throw EFileSystem(ProgramMessage("SCannotStartReason", {Target.Program, SystemErrorText(ENOENT)}), ENOENT);
    for (const std::string& Word : SplitShellWords(Target.Parameters)) {
        std::string Argument;
        for (std::size_t Position = 0; Position < Word.size(); ++Position) {
            if (Word[Position] == '%' && Position + 1 < Word.size() && (Word[Position + 1] == '1' || Word[Position + 1] == '2')) {
                Argument += Word[++Position] == '1' ? Path1 : Path2;
                continue;
            }
            Argument += Word[Position];
        }
        Tool.Arguments.push_back(std::move(Argument));
    }
    return Tool;
}

}  // namespace tavrolin

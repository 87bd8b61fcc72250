#pragma once
// The questions a file operation asks and the progress it reports, as interfaces: the
// panel answers them with the program's dialogs and progress window, the tests with a
// scripted answerer, the benchmark tool from a command-line flag.

#include <cstdint>
#include <string>
#include <vector>

namespace tavrolin {

enum class TAnswer : std::uint8_t { anYes, anNo, anYesToAll, anNoToAll, anRename, anRenameAll, anOK, anCancel };

enum class TQuestionStyle : std::uint8_t {
    qsCustomButtons,  // the overwrite box with its own captions ("&Yes", "R&ename all", ...)
    qsStandard        // a confirmation box with the standard buttons
};

enum class TReportKind : std::uint8_t { rkInformation, rkError };

class TOperationQuestions {
public:
    virtual ~TOperationQuestions() = default;
    // Asks Message offering Choices in this order; the first is the default and the last
    // the Escape button. Closing the box without a button gives anCancel.
    virtual TAnswer Ask(TQuestionStyle Style, const std::string& Message, const std::vector<TAnswer>& Choices) = 0;
    // One box with OK: the failure report at the end of an operation.
    virtual void Inform(TReportKind Kind, const std::string& Message) = 0;
};

// The progress window as an operation sees it. Every call comes from the thread that
// runs the operation.
class TOperationProgress {
public:
    virtual ~TOperationProgress() = default;
    virtual void SetMaximum(std::int64_t Maximum) = 0;
    virtual void SetPosition(std::int64_t Position) = 0;
    virtual void SetLabel(const std::string& Text) = 0;
    // Progress of one large file: shown with Maximum blocks, stepped, then hidden.
    virtual void ShowFileProgress(std::int64_t Maximum) = 0;
    virtual void SetFileProgress(std::int64_t Position, const std::string& RemainingText) = 0;
    virtual void HideFileProgress() = 0;
    // Repaints, lets pending events run and tells whether the user asked to stop.
    virtual bool CheckAbort() = 0;
};

// Progress that nobody sees and that is never cancelled.
class TSilentProgress : public TOperationProgress {
public:
    void SetMaximum(std::int64_t) override {}
    void SetPosition(std::int64_t) override {}
    void SetLabel(const std::string&) override {}
    void ShowFileProgress(std::int64_t) override {}
    void SetFileProgress(std::int64_t, const std::string&) override {}
    void HideFileProgress() override {}
    bool CheckAbort() override { return false; }
};

}  // namespace tavrolin

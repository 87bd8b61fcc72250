#pragma once
// The file operations' questions asked with the program's message boxes, and their
// progress shown in a TProgressForm.

#include "panels/OperationQuestions.h"

namespace tavrolin {

class TProgressForm;

class TDialogQuestions : public TOperationQuestions {
public:
    TAnswer Ask(TQuestionStyle Style, const std::string& Message, const std::vector<TAnswer>& Choices) override;
    void Inform(TReportKind Kind, const std::string& Message) override;
};

class TProgressFormReporter : public TOperationProgress {
public:
    explicit TProgressFormReporter(TProgressForm& Form) : Form(Form) {}
    void SetMaximum(std::int64_t Maximum) override;
    void SetPosition(std::int64_t Position) override;
    void SetLabel(const std::string& Text) override;
    void ShowFileProgress(std::int64_t Maximum) override;
    void SetFileProgress(std::int64_t Position, const std::string& RemainingText) override;
    void HideFileProgress() override;
    bool CheckAbort() override;

private:
    TProgressForm& Form;
};

}  // namespace tavrolin

#pragma once
// A scripted answerer for the questions of the file operations: hands out the answers
// of its script in order, records every question, and counts them. A progress sink that
// records what it was told and can ask to cancel at a chosen check.

#include "panels/OperationQuestions.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrolin::test {

class TScriptedAnswers : public TOperationQuestions {
public:
    explicit TScriptedAnswers(std::deque<TAnswer> Script = {}) : Script(std::move(Script)) {}

    struct TQuestion {
        TQuestionStyle Style;
        std::string Message;
        std::vector<TAnswer> Choices;
    };
    std::vector<TQuestion> Questions;
    std::vector<std::string> Reports;

    TAnswer Ask(TQuestionStyle Style, const std::string& Message, const std::vector<TAnswer>& Choices) override
    {
        Questions.push_back({Style, Message, Choices});
        if (Script.empty())
            throw std::logic_error("unexpected question: " + Message);
        TAnswer Answer = Script.front();
        Script.pop_front();
        return Answer;
    }
    void Inform(TReportKind, const std::string& Message) override { Reports.push_back(Message); }

    std::size_t Remaining() const { return Script.size(); }

private:
    std::deque<TAnswer> Script;
};

class TRecordingProgress : public TSilentProgress {
public:
    // Cancel at the CancelAtCheck-th call of CheckAbort (1-based); 0 never.
    int CancelAtCheck = 0;
    int Checks = 0;
    int FileProgressShown = 0;
    std::int64_t FileMaximum = 0;
    std::vector<std::string> RemainingTexts;
    std::vector<std::string> Labels;          // every text the label was given
    std::vector<std::string> LabelsAtBlocks;  // the label while a large file's blocks went

    void SetLabel(const std::string& Text) override { Labels.push_back(Text); }
    void ShowFileProgress(std::int64_t Maximum) override
    {
        ++FileProgressShown;
        FileMaximum = Maximum;
        LabelsAtBlocks.push_back(Labels.empty() ? std::string() : Labels.back());
    }
    void SetFileProgress(std::int64_t, const std::string& Text) override { RemainingTexts.push_back(Text); }
    bool CheckAbort() override { return ++Checks == CancelAtCheck; }
};

}  // namespace tavrolin::test

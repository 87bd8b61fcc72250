#pragma once
// How the uninstaller talks to the user: system message boxes titled "Uninstall". A
// scripted answer (the command-line option "--answer=yes" or "--answer=no") answers the
// question without showing it and sends the other messages to standard error, so that
// tests can run the program unattended.

#include <QString>

#include <optional>

namespace tavrolin::uninstall {

class TUninstallDialogs {
public:
    virtual ~TUninstallDialogs() = default;
    // Warning icon, Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& Question) = 0;
    // Warning icon and OK.
    virtual void ShowWarning(const QString& Message) = 0;
    // Error icon and OK.
    virtual void ShowError(const QString& Message) = 0;
};

class TMessageBoxDialogs : public TUninstallDialogs {
public:
    explicit TMessageBoxDialogs(std::optional<bool> ScriptedAnswer = std::nullopt) : ScriptedAnswer(ScriptedAnswer) {}
    bool AskYesNo(const QString& Question) override;
    void ShowWarning(const QString& Message) override;
    void ShowError(const QString& Message) override;

private:
    std::optional<bool> ScriptedAnswer;
};

}  // namespace tavrolin::uninstall

// "Support Tavrolin" and "Check for updates": their pages open in the desktop's browser;
// the addresses are settings ("SupportAddress", "UpdateAddress"). "Program language...".
#include "app/Main.h"
#include "app/MainActions.h"

#include "platform/Exceptions.h"
#include "platform/TextTable.h"
#include "ui/LanguageSelector.h"
#include "ui/Settings.h"

#include <QDesktopServices>
#include <QUrl>

namespace tavrolin {

namespace {

void OpenPage(const char* Setting, const char* Default)
{
    const QString Address = ProgramSetup() ? ProgramSetup()->ReadStringDef(QString::fromLatin1(Setting),
                                                                           QString::fromLatin1(Default))
                                           : QString::fromLatin1(Default);
    const QUrl Url(Address, QUrl::StrictMode);
    // Only web pages: a changed setting must not make the menu item start anything else.
    if (!Url.isValid() || (Url.scheme() != u"https" && Url.scheme() != u"http"))
        throw Exception(ProgramMessage("SInvalidAddress", {Address.toStdString()}));
    if (!QDesktopServices::openUrl(Url))
        throw Exception(ProgramMessage("SNoProgramFor", {Address.toStdString()}));
}

void InstallHelpLinks(TMainForm&, TMainActions& Actions)
{
    Actions.Bind("SupportItem", [] { OpenPage("SupportAddress", "https://tavrolin.org/support"); });
    Actions.Bind("ProgramLanguageItem", [] { ShowLanguageSelector(false); });
    Actions.Bind("CheckForUpdatesItem", [] { OpenPage("UpdateAddress", "https://tavrolin.org/download"); });
}

const TMainCommandRegistrar HelpLinks(InstallHelpLinks);

}  // namespace

}  // namespace tavrolin

// Messages raised by the modules below the windows come out in the loaded language, and
// in English, byte for byte as before, when none is loaded.
#include "containers/RARArchiveWrapper.h"
#include "expr/ExpressionEval.h"
#include "imaging/LinarBitmap.h"
#include "panels/ColumnTexts.h"
#include "panels/CopyJob.h"
#include "panels/FileEntry.h"
#include "panels/NameMask.h"
#include "platform/ConfinedFolder.h"
#include "platform/Registry.h"
#include "search/DirectoryWalk.h"
#include "support/TempDir.h"
#include "ui/ProgramTexts.h"
#include "ui/Translation.h"
#include "viewer/ViewChoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace tavrolin {
namespace {

using test::TTempDir;

// The message of what Raise throws; empty when nothing is thrown.
std::string MessageOf(const std::function<void()>& Raise)
{
    try {
        Raise();
    } catch (const std::exception& Error) {
        return Error.what();
    }
    return {};
}

TEST(MessageTexts, LowerModulesSpeakTheLoadedLanguage)
{
    const TTempDir Folder;
    const std::string Root = Folder.Path().string();
    const std::string NotRar = Folder.WriteFile("notes.rar", "plain text, no archive").string();
    const std::string NotPng = Folder.WriteFile("photo.png", "\x89PNG\r\n\x1a\n but no chunks").string();
    setenv("ORVASK_REGISTRY_USER_DIR", (Folder.Path() / "registry").c_str(), 1);
    const std::string Hive = RegistryHiveFile(TRegistryRoot::rrCurrentUser);
    Folder.WriteFile(std::filesystem::path(Hive).lexically_relative(Folder.Path()).string(),
                     "REGEDIT4\n\n[HKEY_CURRENT_USER]\nbroken\n");

    const struct {
        const char* Module;
        std::function<std::string()> Message;
        std::string English;
        std::string German;
    } Cases[] = {
        {"platform: confined folder",
         [&] { return MessageOf([&] { TConfinedFolder(Root).MakeFolders("a/../b"); }); },
         "Unsafe name \"a/../b\"", "Unsicherer Name \"a/../b\""},
        {"platform: registry damage", [] { return RegistryHiveDamage(TRegistryRoot::rrCurrentUser); },
         "The registry file " + Hive + " is damaged at line 4",
         "Die Registrierungsdatei " + Hive + " ist in Zeile 4 beschädigt"},
        {"containers: RAR reader", [&] { return MessageOf([&] { TRARArchiveWrapper Rar(NotRar, {}); }); },
         "UNRAR: Not RAR archive", "UNRAR: Kein RAR-Archiv"},
        {"imaging: PNG loader", [&] { return MessageOf([&] { TLinearBitmap().LoadFromFile(NotPng); }); },
         "Unsupported PNG data", "Nicht unterstützte PNG-Daten"},
        {"viewer: loader", [] { return ViewChoiceWord(ChooseView("/dev/null")); }, "error: Not a regular file",
         "error: Keine reguläre Datei"},
        {"expr: evaluator",
         [] {
             try {
                 EvaluateExpression("2*(3+");
             } catch (const EExpressionError& Error) {
                 return std::string(Error.what()) + " @" + std::to_string(Error.Position);
             }
             return std::string();
         },
         "Value expected @6", "Wert erwartet @6"},
        {"search: folder walk",
         [&] {
             TDirectoryWalk Walk;
             const std::atomic<bool> Cancel{false};
             Walk.Walk({Root + "/gone/"}, true, Cancel, [](uint32_t, std::vector<TDirectoryItem>&) {});
             return Walk.Unreadable.empty() ? std::string() : Walk.Unreadable.front().second;
         },
         "Directory not found", "Verzeichnis nicht gefunden"},
        {"panels: name mask", [] { return MessageOf([] { ApplyNameMask("photo.jpg", "*/", 1, "", 0); }); },
         "Invalid file name mask", "Ungültige Dateinamenmaske"},
        {"panels: failure report", [] { return FailureReport(3, "copied", "Permission denied"); },
         "3 files could not be copied\nPermission denied", "3 Datei(en) konnte(n) nicht kopiert werden\nPermission denied"},
        {"panels: type column",
         [] {
             TFileEntry Entry;
             Entry.Name = "notes.txt";
             Entry.Kind = ekFile;
             Entry.Extension = ExtensionOf(Entry.Name, Entry.Kind);
             TFileEntry Folder;
             Folder.Kind = ekDirectory;
             return (FallbackTypeText(Entry) + u'|' + FallbackTypeText(Folder)).toStdString();
         },
         "TXT File|Folder", "TXT-Datei|Ordner"},
    };
    // Worker threads raise messages too (copy jobs, searches): each case runs on one.
    const auto OnWorker = [](const std::function<std::string()>& Message) {
        std::string Result;
        std::thread([&] { Result = Message(); }).join();
        return Result;
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(OnWorker(Case.Message), Case.English) << Case.Module;

    const std::string Symbols = Folder.WriteFile("tavrolin.drc", SymbolFileText()).string();
    LoadTranslation(TAVROLIN_SOURCE_DIR "/data/lang/0407_German.lrs.txt", Symbols);
    for (const auto& Case : Cases)
        EXPECT_EQ(OnWorker(Case.Message), Case.German) << Case.Module;
    FreeTranslations();
    for (const auto& Case : Cases)
        EXPECT_EQ(Case.Message(), Case.English) << Case.Module;
    unsetenv("ORVASK_REGISTRY_USER_DIR");
}

}  // namespace
}  // namespace tavrolin

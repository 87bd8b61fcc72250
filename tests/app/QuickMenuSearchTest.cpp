#include "app/QuickMenuSearch.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tavrolin {
namespace {

// File: Open, Copy..., &Options | Show hidden (checked), a disabled and a hidden item;
// View: Details view, List view, Operation log.
struct TTestMenu {
    QMenuBar Bar;
    QAction* Triggered = nullptr;
    TTestMenu()
    {
        QMenu* File = Bar.addMenu(QStringLiteral("&File"));
        File->addAction(QStringLiteral("&Open"));
        File->addAction(QStringLiteral("&Copy..."));
        File->addSeparator();
        QMenu* Options = File->addMenu(QStringLiteral("&Options"));
        QAction* Hidden = Options->addAction(QStringLiteral("Show hidden"));
        Hidden->setCheckable(true);
        Hidden->setChecked(true);
        File->addAction(QStringLiteral("Disabled op"))->setEnabled(false);
        File->addAction(QStringLiteral("Invisible op"))->setVisible(false);
        QMenu* View = Bar.addMenu(QStringLiteral("&View"));
        View->addAction(QStringLiteral("&Details view"));
        View->addAction(QStringLiteral("&List view"));
        View->addAction(QStringLiteral("Operation log"));
        View->addAction(QStringLiteral("Top"));
        for (QAction* Action : Bar.findChildren<QAction*>())
            QObject::connect(Action, &QAction::triggered, &Bar, [this, Action] { Triggered = Action; });
    }
};

QStringList Titles(const std::vector<TMenuSearchEntry>& Entries, const QString& Text)
{
    QStringList Result;
    for (const int Index : MatchMenuEntries(Entries, Text))
        Result << Entries[size_t(Index)].Title;
    return Result;
}

TEST(QuickMenuSearch, CollectsEnabledVisibleCommandsSortedWithTheirMenuPath)
{
    TTestMenu Menu;
    const std::vector<TMenuSearchEntry> Entries = CollectMenuEntries(Menu.Bar);
    QStringList Paths;
    for (const TMenuSearchEntry& Entry : Entries)
        Paths << Entry.MenuPath;
    EXPECT_EQ(Paths, QStringList({"File | Copy...", "View | Details view", "View | List view", "File | Open",
                                  "View | Operation log", "File | Options | Show hidden", "View | Top"}));
    EXPECT_EQ(Entries.front().SearchText, "copy...");
}

TEST(QuickMenuSearch, PrefixMatchesComeBeforeContainsMatches)
{
    TTestMenu Menu;
    const std::vector<TMenuSearchEntry> Entries = CollectMenuEntries(Menu.Bar);
    struct TCase {
        const char* Text;
        QStringList Expected;
    };
    const std::vector<TCase> Cases = {
        {"op", {"Open", "Operation log", "Copy...", "Top"}},
        {" OP ", {"Open", "Operation log", "Copy...", "Top"}},
        {"*view", {"Details view", "List view"}},  // no second pass
        {"to?", {"Top"}},                           // exactly three characters
        {"op?", {}},
        {"", {"Copy...", "Details view", "List view", "Open", "Operation log", "Show hidden", "Top"}},
        {"zzz", {}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Titles(Entries, QString::fromUtf8(Case.Text)), Case.Expected) << Case.Text;
}

TEST(QuickMenuSearch, EnterRunsTheSelectedCommandAfterTheWindowCloses)
{
    TTestMenu Menu;
    QWidget Owner;
    ASSERT_TRUE(ShowQuickMenuSearch(&Owner, Menu.Bar));
    EXPECT_FALSE(ShowQuickMenuSearch(&Owner, Menu.Bar));  // one at a time
    auto* Form = Owner.findChild<TQuickMenuSearchForm*>();
    ASSERT_NE(Form, nullptr);
    QPointer<TQuickMenuSearchForm> Alive(Form);
    Form->SearchEdit->setText(QStringLiteral("op"));
    EXPECT_EQ(Form->ListView->currentItem()->text(0), "Open");
    QTest::keyClick(Form->SearchEdit, Qt::Key_Down);
    QTest::keyClick(Form->SearchEdit, Qt::Key_Down);
    EXPECT_EQ(Form->ListView->currentItem()->text(0), "Copy...");
    QTest::keyClick(Form->SearchEdit, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Form->ListView->currentItem()->text(0), "Top");
    QTest::keyClick(Form->SearchEdit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(Form->SearchEdit, Qt::Key_Return);
    EXPECT_EQ(Menu.Triggered, nullptr);  // not while the window is there
    QEventLoop Loop;  // a loop that blocks, so the idle moment comes
    QTimer::singleShot(200, &Loop, &QEventLoop::quit);
    Loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Alive);
    ASSERT_NE(Menu.Triggered, nullptr);
    EXPECT_EQ(Menu.Triggered->text(), "&Open");
    EXPECT_TRUE(ShowQuickMenuSearch(&Owner, Menu.Bar));
}

}  // namespace
}  // namespace tavrolin

#include "app/KeyboardReference.h"
#include "app/Main.h"
#include "app/MainActions.h"
#include "app/MainMenu.h"
#include "app/ShiftSpeedbutton.h"
#include "platform/Exceptions.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <set>

using namespace tavrolin;

namespace {

class ActionsTest : public testing::Test {
protected:
    QWidget Owner;
    TMainActions Actions{&Owner};
};

}  // namespace

TEST_F(ActionsTest, EveryTableEntryIsAnActionWithItsTexts)
{
    std::set<std::string> Names;
    for (const TActionInfo& Info : MainActionTable()) {
        EXPECT_TRUE(Names.insert(Info.Name).second) << "twice: " << Info.Name;
        QAction& Action = Actions.Get(Info.Name);
        EXPECT_EQ(Action.text(), QString::fromUtf8(Info.Caption));
        EXPECT_EQ(Action.shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(Info.Key));
        EXPECT_EQ(Action.statusTip(), QString::fromUtf8(Info.Hint));
        EXPECT_FALSE(Action.isEnabled()) << Info.Name << " is enabled without a handler";
    }
    EXPECT_EQ(Actions.Find("NoSuchAction"), nullptr);
    EXPECT_THROW(Actions.Get("NoSuchAction"), Exception);
}

TEST_F(ActionsTest, ShortcutsAreUniqueAndStoredAsTheirKeys)
{
    const std::pair<const char*, QKeyCombination> Keys[] = {
        {"CopyAction", QKeyCombination(Qt::Key_F5)},
        {"DeleteAction", Qt::SHIFT | Qt::Key_F8},
        {"SortByNameAction", Qt::CTRL | Qt::Key_F1},
        {"CompareSearchAction", Qt::ALT | Qt::Key_F7},
        {"ChangeDriveAction", Qt::CTRL | Qt::Key_D},
    };
    for (const auto& [Name, Key] : Keys)
        EXPECT_EQ(Actions.Get(Name).shortcut(), QKeySequence(Key)) << Name;
    std::set<QString> Seen;
    for (const QAction* Action : Actions.All()) {
        if (!Action->shortcut().isEmpty()) {
            EXPECT_TRUE(Seen.insert(Action->shortcut().toString()).second) << Action->shortcut().toString().toStdString();
        }
    }
}

TEST_F(ActionsTest, BindingEnablesAndErrorsStayInside)
{
    int Runs = 0;
    Actions.Bind("UpdateAction", [&Runs] {
        ++Runs;
        throw EAbort();
    });
    QAction& Update = Actions.Get("UpdateAction");
    EXPECT_TRUE(Update.isEnabled());
    EXPECT_TRUE(Actions.IsBound("UpdateAction"));
    EXPECT_FALSE(Actions.IsBound("CopyAction"));
    Update.trigger();
    EXPECT_EQ(Runs, 1);
}

TEST(ChooseSortColumn, SameColumnTogglesOtherColumnSortsAscending)
{
    constexpr int lcName = 1, lcSize = 2;
    TSortChoice State{lcName, false};
    State = ChooseSortColumn(State, lcName);  // Ctrl+F1 on a list sorted by name
    EXPECT_EQ(State.SortBy, lcName);
    EXPECT_TRUE(State.ReverseSort);
    State = ChooseSortColumn(State, lcSize);  // then Ctrl+F2
    EXPECT_EQ(State.SortBy, lcSize);
    EXPECT_FALSE(State.ReverseSort);
    State = ChooseSortColumn(State, lcSize);
    EXPECT_TRUE(State.ReverseSort);
    State = ChooseSortColumn(State, lcSize);
    EXPECT_FALSE(State.ReverseSort);
}

TEST_F(ActionsTest, BottomBarCaptionsForEachModifierState)
{
    std::vector<std::unique_ptr<TShiftSpeedButton>> Buttons;
    for (const auto& Names : BottomBarActions()) {
        std::vector<QAction*> List;
        for (const char* Name : Names)
            List.push_back(&Actions.Get(Name));
        Buttons.push_back(std::make_unique<TShiftSpeedButton>(std::move(List), &Owner));
    }
    struct TCase {
        const char* Name;
        TShiftState State;
        QStringList Captions;
    };
    const TCase Cases[] = {
        {"none", 0,
         {"F1: Keyboard shortcuts", "F2: Rename", "F3: View", "F4: Edit", "F5: Copy", "F6: Move/rename",
          "F7: New directory", "F8: Recycle"}},
        {"Ctrl", ssCtrl,
         {"F1: Name", "F2: Size", "F3: Type", "F4: Modified", "F5: Update", "F6: Set name filter",
          "F7: Compare directories", ""}},
        {"Shift", ssShift, {"F1: Details view", "F2: List view", "F3: Thumbnails view", "", "", "", "", "F8: Delete"}},
        {"Alt", ssAlt, {"", "", "", "F4: Exit", "", "", "F7: Find or compare files", ""}},
        {"Ctrl+Shift", ssCtrl | ssShift, {"", "", "", "", "", "", "", ""}},
        {"Ctrl+Alt", ssCtrl | ssAlt, {"", "", "", "", "", "", "", ""}},
    };
    for (const TCase& Case : Cases) {
        QStringList Captions;
        for (const auto& Button : Buttons) {
            Button->SetModifierState(Case.State);
            Captions << Button->text();
            EXPECT_EQ(Button->CurrentAction() == nullptr, Button->text().isEmpty()) << Case.Name;
        }
        EXPECT_EQ(Captions, Case.Captions) << Case.Name;
    }
}

TEST_F(ActionsTest, BottomButtonFollowsItsActionsState)
{
    TShiftSpeedButton Button({&Actions.Get("CopyAction"), &Actions.Get("UpdateAction")}, &Owner);
    EXPECT_FALSE(Button.isEnabled());
    int Copies = 0;
    Actions.Bind("CopyAction", [&Copies] { ++Copies; });
    EXPECT_TRUE(Button.isEnabled());
    Button.click();
    EXPECT_EQ(Copies, 1);
    Button.SetModifierState(ssCtrl);
    EXPECT_EQ(Button.text(), QStringLiteral("F5: Update"));
    EXPECT_FALSE(Button.isEnabled());
}

TEST_F(ActionsTest, KeyboardReference)
{
    const QStringList Lines = KeyboardReferenceLines(Actions);
    EXPECT_TRUE(Lines.contains(QStringLiteral("Ctrl+F1\tOrder by name")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("F5\tCopy")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("Shift+F8\tDelete")));
    EXPECT_TRUE(Lines.contains(QStringLiteral("Ctrl+A\tSelect all")));
    const QStringList Tail = {"Del\tRecycle", "Shift+Del\tDelete", "Space\tSelect", "Ins\tSelect and go to next",
                              "BkSp\tParent directory", "Num +\tMask select", "Num -\tMask deselect",
                              "Num *\tMask invert selection", "Num /\tQuick file search"};
    ASSERT_GT(Lines.size(), Tail.size());
    EXPECT_EQ(Lines.mid(Lines.size() - Tail.size()), Tail);
    const QStringList Head = Lines.mid(0, Lines.size() - Tail.size());
    for (qsizetype Index = 1; Index < Head.size(); ++Index)
        EXPECT_LE(Head[Index - 1].compare(Head[Index], Qt::CaseInsensitive), 0) << Head[Index].toStdString();
    // 15 fixed lines and one per action with a key.
    qsizetype WithKeys = 0;
    for (const QAction* Action : Actions.All())
        WithKeys += !Action->shortcut().isEmpty();
    EXPECT_EQ(Head.size(), 15 + WithKeys);
}

TEST_F(ActionsTest, FeatureDescriptionFromTheMenu)
{
    Actions.Get("HelpContentsItem").setVisible(false);
    const std::vector<TFeatureEntry> Entries = FeatureDescription(Actions);
    auto TextOf = [&Entries](const QString& Heading) {
        for (const TFeatureEntry& Entry : Entries) {
            if (Entry.Heading == Heading)
                return Entry.Text;
        }
        return QStringLiteral("<missing>");
    };
    EXPECT_EQ(TextOf("File | Rename"), "Rename focused file.");
    EXPECT_EQ(TextOf("Tools | Compare directories"),
              "Compare left and right directories and select files that are not identical.");
    EXPECT_EQ(TextOf("View | Order by | Name"), "Order by name.");
    EXPECT_EQ(TextOf("View | Order by | Set name filter"), "Setting filter to \"+\" will order by rating in file name.");
    EXPECT_EQ(TextOf("Options | Colors | Use monitor color profile"), "Use monitor color profile in image viewer.");
    EXPECT_EQ(TextOf("File | Exit"), "<missing>");         // no hint
    EXPECT_EQ(TextOf("Help | Help Contents"), "<missing>");  // hidden
    EXPECT_EQ(TextOf("Options | Colors"), "<missing>");      // has sub-items
    EXPECT_TRUE(FeatureDescriptionHtml(Entries).contains(QStringLiteral("<b>File | Rename</b>")));
}

#include "panels/ShellWords.h"

#include "platform/Exceptions.h"
#include "platform/TextTable.h"

namespace tavrolin {

std::string ShellQuote(const std::string& Name)
{
    std::string Result = "'";
    for (char Character : Name) {
        if (Character == '\'')
            Result += "'\\''";
        else
            Result += Character;
    }
    return Result + "'";
}

std::vector<std::string> SplitShellWords(const std::string& Text)
{
    std::vector<std::string> Words;
    std::string Word;
    bool InWord = false;
    for (std::size_t Position = 0; Position < Text.size(); ++Position) {
        const char Character = Text[Position];
        if (Character == ' ' || Character == '\t') {
            if (InWord)
                Words.push_back(std::move(Word));
            Word.clear();
            InWord = false;
            continue;
        }
        InWord = true;
        if (Character == '\\') {
            if (++Position < Text.size())
                Word += Text[Position];
        } else if (Character == '\'') {
            const std::size_t End = Text.find('\'', Position + 1);
            if (End == std::string::npos)
                throw Exception(ProgramMessage("SMissingQuote"));
            Word.append(Text, Position + 1, End - Position - 1);
            Position = End;
        } else if (Character == '"') {
            for (++Position;; ++Position) {
                if (Position >= Text.size())
                    throw Exception(ProgramMessage("SMissingQuote"));
                if (Text[Position] == '"')
                    break;
                if (Text[Position] == '\\' && Position + 1 < Text.size() &&
                    (Text[Position + 1] == '"' || Text[Position + 1] == '\\'))
                    ++Position;
                Word += Text[Position];
            }
        } else {
            Word += Character;
        }
    }
    if (InWord)
        Words.push_back(std::move(Word));
    return Words;
}

}  // namespace tavrolin

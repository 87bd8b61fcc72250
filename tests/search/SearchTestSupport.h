#pragma once
// Runs a search over real folders and gives back its rows, for the search tests.

#include "search/FileSearch.h"

#include <string>
#include <vector>

namespace tavrolin::test {

inline std::vector<TResultRow> RunSearch(const TSearchCriteria& Criteria)
{
    TFileSearch Search(Criteria);
    const std::atomic<bool> Cancel{false};
    std::vector<TResultRow> Rows;
    Search.Run(Cancel, [&](std::vector<TResultRow>& Batch) { Rows.insert(Rows.end(), Batch.begin(), Batch.end()); });
    return Rows;
}

// The file names of the rows (the part after the searched root).
inline std::vector<std::string> RelativePaths(const std::vector<TResultRow>& Rows, const std::string& Root)
{
    std::vector<std::string> Names;
    for (const TResultRow& Row : Rows)
        Names.push_back(Row.Path.substr(Row.Path.rfind(Root) + Root.size() + 1));
    return Names;
}

// Groups as lists of relative paths, in the rows' order.
inline std::vector<std::vector<std::string>> GroupsOf(const std::vector<TResultRow>& Rows, const std::string& Root)
{
    std::vector<std::vector<std::string>> Groups;
    int Last = 0;
    for (const TResultRow& Row : Rows) {
        if (Row.Group != Last)
            Groups.emplace_back();
        Last = Row.Group;
        Groups.back().push_back(Row.Path.substr(Root.size() + 1));
    }
    return Groups;
}

}  // namespace tavrolin::test

#pragma once
// Comparing the two panels' folders row by row, and comparing two files.
//
// A row differs when the other side has no row of that name, or (first pass) when the
// kinds differ, or by the chosen criteria: modification time, size, data (byte-wise,
// only for files of equal size). The second pass marks a row of the other side exactly
// when its counterpart was marked. The parent row is never marked.

#include "panels/FileEntry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrolin {

struct TCompareOptions {
    bool Modified = false;
    bool Size = true;
    bool Data = true;  // implies Size
};

struct TCompareRow {
    std::string Name;
    TFileEntryKind Kind = ekFile;
    double Modified = 0;
    std::uint64_t Size = 0;
};

// Whether the files of this name hold the same bytes (both sides are files of equal
// size); may raise.
using TSameData = std::function<bool(const std::string& Name)>;

// Marks of the first pass over A against B.
std::vector<bool> MarkDifferences(const std::vector<TCompareRow>& A, const std::vector<TCompareRow>& B,
                                  const TCompareOptions& Options, const TSameData& SameData);
// Marks of the second pass over B: its rows without counterpart, and those whose
// counterpart in A was marked.
std::vector<bool> MarkCounterparts(const std::vector<TCompareRow>& B, const std::vector<TCompareRow>& A,
                                   const std::vector<bool>& MarksOfA);

// "File sizes are different", "The files are identical" or "File contents is
// different". Raises EFileSystem when a file cannot be read.
std::string CompareFilesMessage(const std::string& Path1, const std::string& Path2);

// The configured compare tool as a program and its arguments, with %1 and %2 replaced by
// the two paths (each one argument). The program part is split off as for a program
// shortcut (SplitProgramTarget) and looked up on PATH when it has no "/".
struct TToolCommand {
    std::string Program;
    std::vector<std::string> Arguments;
};
TToolCommand CompareToolCommand(const std::string& Command, const std::string& Path1, const std::string& Path2);

}  // namespace tavrolin

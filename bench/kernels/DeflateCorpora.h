#pragma once
// The three inputs of the Deflate benchmarks, made the same way on every run: filtered
// rows of a photo-like picture and of a screenshot, as a PNG writer hands them to Deflate,
// and C++ source text.

#include <string>

namespace tavrolin::bench {

std::string PhotoRows();
std::string ScreenshotRows();
std::string SourceText();

}  // namespace tavrolin::bench

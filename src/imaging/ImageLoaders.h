#pragma once
// The registry of image format loaders. A file's format is decided by its upper-case
// extension alone: the first registered loader that accepts the extension handles it.
// Loaders are process-wide singletons with per-call settings; callers serialise their
// use through the decode lock of the background loader.

#include "platform/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrolin {

class TBaseStream;
class TLinearBitmap;

class EUnsupportedFileFormat : public Exception {
public:
    using Exception::Exception;
};

// The characters after the last "." of the name, upper-cased, when that "." comes after
// the last "/", "\" and ":"; otherwise an empty text.
std::string GetFileExtension(const std::string& FileName);
std::string UpperCaseAscii(std::string Text);

// Largest stream the base stream loader copies into a temporary file.
constexpr std::int64_t MaxTemporaryCopyBytes = 104857600;

class TBitmapLoader {
public:
    virtual ~TBitmapLoader() = default;

    // Extensions are upper case without the dot, as GetFileExtension gives them.
    virtual bool CanLoad(const std::string& Extension);
    virtual bool CanSave(const std::string& Extension);
    virtual std::string GetLoadFilter();
    virtual std::string GetSaveFilter();
    // The base stream and file operations call each other through a temporary file, so a
    // loader replaces at least one of each pair it supports.
    virtual void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image);
    virtual void SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image);
    virtual void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image);
    virtual void SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image);

protected:
    // Opens the file for reading and hands it to LoadFromStream through a read buffer.
    void LoadFileAsStream(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image);
    // Writes through LoadFromStream's mirror: the image goes into a temporary file beside
    // the target, which then replaces the target, so a failed write leaves no damaged file.
    void SaveFileAsStream(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image);
};

// The ordered list of loaders. It does not own them.
class TBitmapLoaders {
public:
    void RegisterLoader(TBitmapLoader* Loader);
    // Both upper-case the extension; no match raises EUnsupportedFileFormat
    // "Unsupported file format: EXT".
    TBitmapLoader& FindLoader(const std::string& Extension) const;
    TBitmapLoader& FindSaver(const std::string& Extension) const;
    // The "|"-joined filter text of every format that can be read, with the union of all
    // patterns in front (see the .cpp for the layout).
    std::string BuildFilterList() const;

    int Count() const { return static_cast<int>(Items.size()); }
    TBitmapLoader* Item(int Index) const { return Items.at(static_cast<std::size_t>(Index)); }

private:
    std::vector<TBitmapLoader*> Items;
};

// The one registry, filled with the built-in loaders on first use.
TBitmapLoaders& ImageLoaders();

}  // namespace tavrolin

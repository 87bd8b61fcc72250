#pragma once
// The built-in loaders in registration order. Order decides which loader wins when two
// accept the same extension; the plug-in loader comes first so that a plug-in can take
// an extension over.

#include <vector>

namespace tavrolin {

class TBitmapLoader;

std::vector<TBitmapLoader*> BuiltInLoaders();

}  // namespace tavrolin

#include "imaging/GammaTables.h"

#include "imaging/ImageRounding.h"

#include <cmath>
#include <map>
#include <mutex>

namespace tavrolin {

TGammaTables::TGammaTables(float GammaValue) : Gamma(GammaValue)
{
    const double G = GammaValue;
    Lin[0] = 0;
    for (int i = 1; i < 256; ++i)
        Lin[i] = static_cast<float>(255.0 * std::pow(i / 255.0, G));
    const double InverseG = 1.0 / G;
    Back[0] = 0;
    for (int j = 1; j < GammaBackEntries; ++j)
        Back[j] = ClampToByte(RoundToInt(255.0 * std::pow(j / 65280.0, InverseG)));
}

TGammaPairTable::TGammaPairTable(const TGammaTables& Tables)
{
    const double InverseG = 1.0 / static_cast<double>(Tables.Gamma);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b <= a; ++b) {
            const double Mean = (static_cast<double>(Tables.Lin[a]) + Tables.Lin[b]) / 510.0;
            const std::uint8_t Level = ClampToByte(RoundToInt(255.0 * std::pow(Mean, InverseG)));
            Pair[a * 256 + b] = Pair[b * 256 + a] = Level;
        }
}

namespace {

// A handful of gamma values are used in a session (1/2.2, 2.2 and the PNG file gammas).
template <typename TTable, typename TMake>
std::shared_ptr<const TTable> CachedTable(float Gamma, TMake Make)
{
    static std::mutex CacheLock;
    static std::map<float, std::shared_ptr<const TTable>> Cache;  // guarded by CacheLock
    std::lock_guard Lock(CacheLock);
    if (Cache.size() >= 16 && Cache.find(Gamma) == Cache.end())
        Cache.clear();
    auto& Entry = Cache[Gamma];
    if (!Entry)
        Entry = Make();
    return Entry;
}

}  // namespace

std::shared_ptr<const TGammaTables> GetGammaTables(float Gamma)
{
    return CachedTable<TGammaTables>(Gamma, [Gamma] { return std::make_shared<const TGammaTables>(Gamma); });
}

std::shared_ptr<const TGammaPairTable> GetGammaPairTable(float Gamma)
{
    const auto Tables = GetGammaTables(Gamma);
    return CachedTable<TGammaPairTable>(Gamma,
                                        [&Tables] { return std::make_shared<const TGammaPairTable>(*Tables); });
}

}  // namespace tavrolin

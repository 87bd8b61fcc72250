#pragma once
// Colour management of the viewer through Little CMS 2: pictures (taken as sRGB) are
// converted to the monitor's profile before they are drawn.

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrolin {

class TMonitorTransform {
public:
    // An empty or unusable profile gives a transform that changes nothing (Valid false).
    explicit TMonitorTransform(const std::vector<std::uint8_t>& MonitorProfile);
    ~TMonitorTransform();
    TMonitorTransform(const TMonitorTransform&) = delete;
    TMonitorTransform& operator=(const TMonitorTransform&) = delete;

    bool Valid() const { return Transform != nullptr; }
    // The picture in the monitor's colours, as 24-bit RGB; unchanged when not Valid.
    QImage Apply(const QImage& Picture) const;

private:
    void* Transform = nullptr;  // cmsHTRANSFORM
};

}  // namespace tavrolin

#include "imaging/ColorProfile.h"

#include <lcms2.h>

namespace tavrolin {

TMonitorTransform::TMonitorTransform(const std::vector<std::uint8_t>& MonitorProfile)
{
    if (MonitorProfile.empty())
        return;
    cmsHPROFILE Monitor = cmsOpenProfileFromMem(MonitorProfile.data(), cmsUInt32Number(MonitorProfile.size()));
    if (!Monitor)
        return;
    cmsHPROFILE Source = cmsCreate_sRGBProfile();
    if (cmsGetColorSpace(Monitor) == cmsSigRgbData)
        Transform = cmsCreateTransform(Source, TYPE_RGB_8, Monitor, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(Source);
    cmsCloseProfile(Monitor);
}

TMonitorTransform::~TMonitorTransform()
{
    if (Transform)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(Transform));
}

QImage TMonitorTransform::Apply(const QImage& Picture) const
{
    if (!Transform || Picture.isNull())
        return Picture;
    QImage Result = Picture.convertToFormat(QImage::Format_RGB888);
    for (int Y = 0; Y < Result.height(); ++Y)
        cmsDoTransform(static_cast<cmsHTRANSFORM>(Transform), Result.scanLine(Y), Result.scanLine(Y),
                       cmsUInt32Number(Result.width()));
    return Result;
}

}  // namespace tavrolin

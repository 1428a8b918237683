// Stored display values back into the camera state record. Each rule is the
// inverse of the display rule of the same value, so a slot that is left and
// chosen again gets the same record values back.
#include "camselect.h"

#include "camdevice.h"
#include "displayformats.h"

#include <cmath>

namespace df = displayformat;

namespace camselect {

void applyStoredValues(const settings::PageValues &v, const QString &model, const QString &link,
                       Cam_StateInfo &s)
{
    const df::CameraKind k{model, link, QString()};
    s.hue = df::hueField(k, v.huedataint);
    s.saturation = static_cast<uint8_t>(df::saturationField(k, v.satdataint));
    s.gainLevel = df::gainField(k, v.gaindatafloat, s.gainLevel);
    s.value2C = df::agcField(k, v.agcdatafloat);
    s.gamma = df::gammaField(k, v.gamdatafloat);
    s.aperture = static_cast<uint8_t>(v.detdataint);
    s.rGain = static_cast<uint8_t>(v.reddataint);
    s.bGain = static_cast<uint8_t>(v.bluedataint);
    s.irisIndex = static_cast<int32_t>(v.irisdatafloat);
    s.shutterIndex = static_cast<int32_t>(v.shudatafloat);
    s.expComp = v.aeodatafloat;
    if (k.is(df::model::kUniversal) && k.rs485())
        s.nrLevel = static_cast<uint8_t>(v.nrdataint);
    else
        s.nr2dLevel = static_cast<uint8_t>(v.nrdataint);
    s.value7E0446 = static_cast<uint8_t>(v.whidataint);
    s.value7E0445 = v.peddataint;
    s.focusPosition = v.focdataint;
    s.zoomPosition = v.zoomdataint;
    s.value7E0146 = v.redpeddataint;
    s.value7E0145 = v.bluepeddataint;
    s.tiltValue = static_cast<uint8_t>(v.tiltdata.toInt());
    s.panValue = static_cast<uint8_t>(v.pandata.toInt());
}

}  // namespace camselect

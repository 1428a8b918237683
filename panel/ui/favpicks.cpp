/*
 * Decides which functions a favourite pick page offers. cameraHas() rules out functions that the
 * camera's model or link lacks. available() also refuses ids outside the pick range and favourites
 * already placed on either knob, except the one being edited.
 */
#include "favpicks.h"

#include "pagemodel.h"

#include <algorithm>

namespace favpicks {

namespace mdl = displayformat::model;

namespace {
bool oneOf(const displayformat::CameraKind &k, std::initializer_list<QString> models)
{
    return std::any_of(models.begin(), models.end(), [&k](const QString &m) { return k.is(m); });
}

constexpr int kAeOffset = 150;
constexpr int kPedestal = 152;
constexpr int kZoom = 156;
constexpr int kFocus = 157;
constexpr int kDigitalZoom = 160;
constexpr int kAgcMax = 162;
}  // namespace

bool cameraHas(int pick, const displayformat::CameraKind &k)
{
    switch (pick) {
    case kPedestal:
        return !k.is(mdl::kQX71) && !k.ip();
    case kAeOffset:
    case kAgcMax:
        return !k.is(mdl::kQX82);
    case kZoom:
    case kFocus:
        // Box cameras without a lens drive.
        return !oneOf(k, {mdl::kQX71, mdl::kQX80, mdl::kQX81, mdl::kQX60MK});
    case kDigitalZoom:
        return !oneOf(k, {mdl::kUniversal, mdl::kQX620_06X, mdl::kQX610e, mdl::kQX82, mdl::kQX610_18X,
                          mdl::kQX620_18X});
    default:
        return true;
    }
}

bool available(int pick, int editKey, const displayformat::CameraKind &k, const QList<int> &fav1,
               const QList<int> &fav2)
{
    // "None" is always offered, so a favourite place can always be emptied.
    if (pick == pagemodel::kPickNone)
        return true;
    // Together with the check above, this leaves the 17 ids below kPickNone as real picks.
    if (pick < pagemodel::kPickNone - 17 || pick > pagemodel::kPickNone)
        return false;
    const int favourite = pick + pagemodel::kPickToFavourite;
    // The favourite being edited is not counted as placed, so its current function stays pickable.
    const bool elsewhere = favourite != editKey && (fav1.contains(favourite) || fav2.contains(favourite));
    return !elsewhere && cameraHas(pick, k);
}

}  // namespace favpicks

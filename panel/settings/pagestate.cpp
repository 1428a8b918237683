/*
 * Converts a PageState to and from flat settings keys through tables that pair each stored key
 * with a pointer-to-member, so one loop per table drives equality, writing and reading alike.
 * pageStateToMap and pageStateFromMap do the conversion. writePageState and readPageState only
 * move that map into or out of the QSettings object's current group, which the caller must have
 * entered first. Adding a field takes one table row, and the row order decides which flags the
 * withReverseFlags switch leaves out.
 */
#include "pagestate.h"

#include "settingsnames.h"

#include <QSettings>
#include <QVariant>

namespace settings {

namespace {

// Pairs a stored key with the bool member it holds; one table of these drives equality, writing
// and reading of the flags.
struct FlagKey {
    const char *key;
    bool PageFlags::*member;
};
// Order as the legacy writer wrote them; the reverse flags are the last two.
constexpr FlagKey kFlagKeys[] = {
    {"expautoflag", &PageFlags::expautoflag},
    {"zfautoflag", &PageFlags::zfautoflag},
    {"wbautoflag", &PageFlags::wbautoflag},
    {"wbmanuflag", &PageFlags::wbmanuflag},
    {"vflipflag", &PageFlags::vflipflag},
    {"hflipflag", &PageFlags::hflipflag},
    {"infflag", &PageFlags::infflag},
    {"autoinfflag", &PageFlags::autoinfflag},
    {"osdonflag", &PageFlags::osdonflag},
    {"matrixfirstclickflag", &PageFlags::matrixfirstclickflag},
    {"dzoomflag", &PageFlags::dzoomflag},
    {"tiltreverseflag", &PageFlags::tiltreverseflag},
    {"panreverseflag", &PageFlags::panreverseflag},
};
// The last two kFlagKeys rows are the reverse flags; pageStateToMap drops them when
// withReverseFlags is false, writing 13 - 2 = 11 flag keys.
constexpr int kReverseFlagCount = 2;

// One stored value: int, float (stored as a typed float, as the legacy files
// hold it) or string.
struct ValueKey {
    const char *key;
    // Each row sets exactly one pointer, chosen by its position in the initializer: an int row
    // fills i, a float row gives nullptr then f, and a string row fills s third.
    int PageValues::*i = nullptr;
    float PageValues::*f = nullptr;
    QString PageValues::*s = nullptr;
};
const ValueKey kValueKeys[] = {
    {"autowbmode", &PageValues::autowbmode},
    {"satdataint", &PageValues::satdataint},
    {"huedataint", &PageValues::huedataint},
    {"detdataint", &PageValues::detdataint},
    {"reddataint", &PageValues::reddataint},
    {"bluedataint", &PageValues::bluedataint},
    {"irisdatafloat", nullptr, &PageValues::irisdatafloat},
    {"shudatafloat", nullptr, &PageValues::shudatafloat},
    {"gaindatafloat", nullptr, &PageValues::gaindatafloat},
    {"aeodatafloat", nullptr, &PageValues::aeodatafloat},
    {"agcdatafloat", nullptr, &PageValues::agcdatafloat},
    {"gamdatafloat", nullptr, &PageValues::gamdatafloat},
    {"nrdataint", &PageValues::nrdataint},
    {"whidataint", &PageValues::whidataint},
    {"peddataint", &PageValues::peddataint},
    {"focdataint", &PageValues::focdataint},
    {"zoomdataint", &PageValues::zoomdataint},
    {"redpeddataint", &PageValues::redpeddataint},
    {"bluepeddataint", &PageValues::bluepeddataint},
    {"tiltdata", nullptr, nullptr, &PageValues::tiltdata},
    {"pandata", nullptr, nullptr, &PageValues::pandata},
    {"tiltspeeddataint", &PageValues::tiltspeeddataint},
    {"panspeeddataint", &PageValues::panspeeddataint},
};

struct KnobKey {
    const char *key;
    int KnobSelections::*member;
};
constexpr KnobKey kKnobKeys[] = {
    {"wb1clickedid", &KnobSelections::wb1clickedid},
    {"wb2clickedid;", &KnobSelections::wb2clickedid},  // the semicolon is part of the stored key
    {"exp1clickedid", &KnobSelections::exp1clickedid},
    {"exp2clickedid", &KnobSelections::exp2clickedid},
    {"zf1clickedid", &KnobSelections::zf1clickedid},
    {"zf2clickedid", &KnobSelections::zf2clickedid},
    {"adv1clickedid", &KnobSelections::adv1clickedid},
    {"adv2clickedid", &KnobSelections::adv2clickedid},
    {"fav1clickedid", &KnobSelections::fav1clickedid},
    {"fav2clickedid", &KnobSelections::fav2clickedid},
};

// Builds numbered keys by appending the decimal number, so prefix P with 12 gives P12.
QString key(const char *prefix, int n)
{
    return QLatin1String(prefix) + QString::number(n);
}

}  // namespace

// Only members listed in kFlagKeys are compared, so a field left out of the table never affects
// equality.
bool PageFlags::operator==(const PageFlags &o) const
{
    for (const FlagKey &k : kFlagKeys)
        if (this->*k.member != o.*k.member)
            return false;
    return true;
}

bool PageValues::operator==(const PageValues &o) const
{
    // Only the one non-null pointer of each row is compared; floats are compared exactly.
    for (const ValueKey &k : kValueKeys) {
        if (k.i && this->*k.i != o.*k.i)
            return false;
        if (k.f && this->*k.f != o.*k.f)
            return false;
        if (k.s && this->*k.s != o.*k.s)
            return false;
    }
    return true;
}

bool KnobSelections::operator==(const KnobSelections &o) const
{
    for (const KnobKey &k : kKnobKeys)
        if (this->*k.member != o.*k.member)
            return false;
    return true;
}

bool PageState::operator==(const PageState &o) const
{
    // The buttons maps compare whole: an id present in one map and absent from the other makes the
    // states unequal, even if its look is blank.
    return buttons == o.buttons && flags == o.flags && values == o.values && knobs == o.knobs &&
           usermatrixid == o.usermatrixid && fav1ids == o.fav1ids && fav2ids == o.fav2ids;
}

const std::vector<int> &storedButtonIds()
{
    // The lambda runs only on the first call; ids 0..214 minus 114..118 leave 210 entries.
    static const std::vector<int> ids = [] {
        std::vector<int> v;
        for (int id = 0; id <= 214; ++id)
            if (id < 114 || id > 118)
                v.push_back(id);
        return v;
    }();
    return ids;
}

QVariantMap pageStateToMap(const PageState &state, bool withReverseFlags)
{
    using namespace names;
    QVariantMap m;
    // Ids missing from state.buttons are written with a default look, so all four keys of each of
    // the 210 ids are always present.
    const ButtonState blank;
    for (int id : storedButtonIds()) {
        auto it = state.buttons.find(id);
        const ButtonState &b = it == state.buttons.end() ? blank : it->second;
        m.insert(key(kGeometry, id), b.geometry);
        m.insert(key(kStyleSheet, id), b.styleSheet);
        m.insert(key(kText, id), b.text);
        m.insert(key(kEnable, id), b.enabled);
    }
    const int flagCount = int(std::size(kFlagKeys)) - (withReverseFlags ? 0 : kReverseFlagCount);
    for (int i = 0; i < flagCount; ++i)
        m.insert(QLatin1String(kFlagKeys[i].key), state.flags.*kFlagKeys[i].member);
    for (const ValueKey &k : kValueKeys) {
        const QLatin1String name(k.key);
        if (k.i)
            m.insert(name, state.values.*k.i);
        else if (k.f)
            m.insert(name, QVariant(state.values.*k.f));  // typed float, as stored files hold it
        else
            m.insert(name, state.values.*k.s);
    }
    for (const KnobKey &k : kKnobKeys)
        m.insert(QLatin1String(k.key), state.knobs.*k.member);
    m.insert(QLatin1String(kUserMatrixId), state.usermatrixid);
    for (int k = 0; k < 3; ++k) {
        m.insert(key(kFav1Ids, k), state.fav1ids[k]);
        m.insert(key(kFav2Ids, k), state.fav2ids[k]);
    }
    return m;
}

PageState pageStateFromMap(const QVariantMap &m)
{
    using namespace names;
    PageState state;
    // Every stored id gets an entry, blank where its keys are missing, so the returned buttons map
    // always holds all 210 ids.
    for (int id : storedButtonIds()) {
        ButtonState b;
        b.geometry = m.value(key(kGeometry, id)).toByteArray();
        b.styleSheet = m.value(key(kStyleSheet, id)).toString();
        b.text = m.value(key(kText, id)).toString();
        b.enabled = m.value(key(kEnable, id)).toBool();
        state.buttons[id] = b;
    }
    // All 13 flags are read, whatever the writer passed; a flag with no stored key reads false.
    for (const FlagKey &k : kFlagKeys)
        state.flags.*k.member = m.value(QLatin1String(k.key)).toBool();
    for (const ValueKey &k : kValueKeys) {
        const QVariant v = m.value(QLatin1String(k.key));
        if (k.i)
            state.values.*k.i = v.toInt();
        else if (k.f)
            state.values.*k.f = v.toFloat();
        else
            state.values.*k.s = v.toString();
    }
    // A missing key reads as 0, not the struct's -1 default; the favourite ids below likewise lose
    // their struct defaults when their keys are absent.
    for (const KnobKey &k : kKnobKeys)
        state.knobs.*k.member = m.value(QLatin1String(k.key)).toInt();
    state.usermatrixid = m.value(QLatin1String(kUserMatrixId)).toInt();
    for (int k = 0; k < 3; ++k) {
        state.fav1ids[k] = m.value(key(kFav1Ids, k)).toInt();
        state.fav2ids[k] = m.value(key(kFav2Ids, k)).toInt();
    }
    return state;
}

void writePageState(QSettings &s, const PageState &state, bool withReverseFlags)
{
    const QVariantMap m = pageStateToMap(state, withReverseFlags);
    // Keys are only set, never removed, so reverse flags stored earlier stay in the group when
    // withReverseFlags is false.
    for (auto it = m.begin(); it != m.end(); ++it)
        s.setValue(it.key(), it.value());
}

PageState readPageState(QSettings &s)
{
    QVariantMap m;
    // childKeys lists only the current group's direct keys, so the caller's beginGroup decides
    // which slot or profile is read.
    for (const QString &k : s.childKeys())
        m.insert(k, s.value(k));
    return pageStateFromMap(m);
}

}  // namespace settings

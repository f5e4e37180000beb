/*
 * Keeps an on/off choice as an integer setting, where any stored value but 0 reads as on.
 */
#include "engine/ar/TrueColoursSetting.h"

#include "engine/io/SettingsStore.h"

namespace pagelift {

bool TrueColoursSetting(SettingsStore& store)
{
    return store.GetInt(Pref_TrueColours_int, 1) != 0;
}

bool SetTrueColoursSetting(SettingsStore& store, bool on)
{
    return store.SetInt(Pref_TrueColours_int, on ? 1 : 0);
}

} // namespace pagelift

#pragma once

namespace pagelift {

class SettingsStore;

// The user's choice between the colour-corrected capture and the camera's
// raw pixels, kept in the settings store as a whole number (1 on, 0 off).
// On when never set.
inline constexpr const char* Pref_TrueColours_int = "TrueColours";

bool TrueColoursSetting(SettingsStore& store);
bool SetTrueColoursSetting(SettingsStore& store, bool on);

} // namespace pagelift

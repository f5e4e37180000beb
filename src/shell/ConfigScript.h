#pragma once

#include <string>

namespace pagelift {

// The app's fixed settings: the servers (deployment settings), the content
// folder, the AR database file names and the two volumes with their caches.
class ConfigScript {
public:
    static constexpr const char* DatabaseFileFormatXML = "database.xml";
    static constexpr const char* DatabaseFileFormatDAT = "database.dat";
    static constexpr const char* Pref_BackgroundMusicVolume_string = "BackgroundMusicVolume";
    static constexpr const char* Pref_AudioSpeakerVolume_string = "AudioSpeakerVolume";

    // The REST server's base URL, without a trailing slash.
    static const std::string& DomainUrl();
    // The socket server's URL, whose path is "/socket.io/".
    static const std::string& SocketUrl();
    // The remote log server's base URL.
    static const std::string& LogServerUrl();
    // <persistent data folder>/ColoringData, fixed at first use.
    static const std::string& AssetPath();

    // Read from the settings store on first use (default 1.0). A value
    // outside 0..1 is ignored; setting does not write the store.
    static float BackgroundMusicVolume();
    static void SetBackgroundMusicVolume(float volume);
    static float AudioSpeakerVolume();
    static void SetAudioSpeakerVolume(float volume);

    // Forgets the caches (tests).
    static void Reset();
};

} // namespace pagelift

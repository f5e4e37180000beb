// themegen: writes the two sample themes, complete, into a folder of theme
// folders that the devserver serves (--themes). The same machine gives the
// same bytes on every run.
//
//   themegen OUT_DIR [--no-speech]
#include "tools/themegen/Sounds.h"
#include "tools/themegen/ThemePlan.h"
#include "tools/themegen/ThemeWriter.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv)
{
    CLI::App app {"Writes the sample themes for the devserver"};
    std::string out;
    bool noSpeech = false;
    app.add_option("out", out, "folder to write the theme folders into")->required();
    app.add_flag("--no-speech", noSpeech, "narrate with tunes even when espeak-ng is installed");
    CLI11_PARSE(app, argc, argv);

    bool speak = !noSpeech && pagelift::themegen::SpeechAvailable();
    std::cout << "narration: " << (speak ? "espeak-ng" : "tunes") << "\n";
    for (const auto& theme : pagelift::themegen::SampleThemes()) {
        if (!pagelift::themegen::WriteTheme(theme, out, speak))
            return 1;
        std::cout << "wrote theme " << theme.folder << " (" << theme.models.size() << " models)\n";
    }
    return 0;
}

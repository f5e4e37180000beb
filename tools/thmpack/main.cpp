// thmpack: packs a folder into a theme asset archive, or lists one.
//
//   thmpack pack <folder> <out.thmarc> [--prefix assets/theme]
//   thmpack list <archive.thmarc>
#include "engine/io/AssetArchive.h"
#include "engine/io/AssetArchiveWriter.h"

#include <CLI/CLI.hpp>

#include <iostream>

// Exits with 1 when the archive cannot be built, written or opened, so a calling script can stop
// on it.
int main(int argc, char** argv)
{
    CLI::App app { "Packs or lists a theme asset archive" };
    // CLI11 then refuses a command line with no subcommand or with two, so code that gets past the
    // pack branch below can take it that list was given.
    app.require_subcommand(1);

    std::string folder, out, prefix, listed;
    auto* pack = app.add_subcommand("pack", "pack every file under a folder, sorted by path");
    pack->add_option("folder", folder, "folder to pack")->required()->check(CLI::ExistingDirectory);
    pack->add_option("out", out, "archive to write")->required();
    pack->add_option("--prefix", prefix, "path put before every entry");

    auto* list = app.add_subcommand("list", "print an archive's asset paths in order");
    list->add_option("archive", listed, "archive to read")->required()->check(CLI::ExistingFile);

    // Fills the bound strings, or returns from main for help and bad arguments.
    CLI11_PARSE(app, argc, argv);

    if (*pack) {
        pagelift::AssetArchiveWriter writer;
        // The folder is read in first; if that fails, Write is not called.
        if (!writer.AddFolder(folder, prefix) || !writer.Write(out))
            return 1;
        std::cout << "packed " << writer.Count() << " assets into " << out << "\n";
        return 0;
    }
    auto archive = pagelift::AssetArchive::Open(listed);
    if (!archive)
        return 1;
    for (const auto& path : archive->AssetPaths())
        std::cout << path << "\n";
    return 0;
}

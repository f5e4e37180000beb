/*
 * Handles the version list as a whole file: the lines are read into memory, parsed or changed
 * there, and written back in one piece through WriteWhole. Since Joined ends each line with a line
 * feed, a file with CR LF endings comes back from UpdateLine with plain line feeds.
 */
#include "src/content/VersionFile.h"

#include "src/content/FileExtensiton.h"

#include <fstream>
#include <sstream>

namespace pagelift {

namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    // A file that cannot be opened gives no lines, just as an empty one does. Binary mode leaves
    // carriage returns in, so they are cut off below.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

OrderedMap<std::string> VersionFile::Read(const std::filesystem::path& path)
{
    OrderedMap<std::string> versions;
    for (const std::string& line : ReadLines(path)) {
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        std::string version = line.substr(colon + 1);
        // For "a.zip:3:x" the text after the first colon is "3:x" and this leaves "3". Without a
        // second colon, find gives npos and the whole rest is kept.
        version = version.substr(0, version.find(':'));
        if (!versions.Contains(name))
            versions.Set(std::move(name), std::move(version));
    }
    return versions;
}

bool VersionFile::Write(const std::filesystem::path& path, const std::vector<Line>& lines)
{
    std::vector<std::string> text;
    for (const auto& [name, version] : lines)
        text.push_back(name + ":" + version);
    return WriteWhole(path, Joined(text));
}

bool VersionFile::UpdateLine(const std::filesystem::path& path, const std::string& fileName, const std::string& version)
{
    std::vector<std::string> lines = ReadLines(path);
    for (std::string& line : lines) {
        // A line without a colon is compared whole, so a bare "a.zip" matches as well and gains a
        // version.
        if (line.substr(0, line.find(':')) == fileName) {
            line = fileName + ":" + version;
            break;
        }
    }
    return WriteWhole(path, Joined(lines));
}

bool VersionFile::WriteWhole(const std::filesystem::path& path, std::string_view text)
{
    return FileExtensiton::SaveFile({ reinterpret_cast<const std::uint8_t*>(text.data()), text.size() }, path, true);
}

} // namespace pagelift

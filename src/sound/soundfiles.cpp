#include "sound/soundfiles.h"

#include <filesystem>
#include <set>
#include <system_error>

#ifndef TARVOLA_DATA_DIR
#error "TARVOLA_DATA_DIR names the folder the sounds are installed into"
#endif

std::string soundFileIn(const std::vector<std::string> &folders, const std::string &name)
{
    for (const std::string &folder : folders) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code unreadable;
        if (std::filesystem::is_regular_file(candidate, unreadable))
            return candidate.string();
    }
    if (folders.empty())
        return name;
    return (std::filesystem::path(folders.front()) / name).string();
}

std::vector<std::string> soundFolders()
{
    return {"/opt/tarvola", TARVOLA_DATA_DIR};
}

const char *installedSoundFile(const char *name)
{
    // Each sound's pipeline keeps only the pointer while it is built, and a file can move
    // between races (a package installed or removed); every path handed out stays here.
    static std::set<std::string> paths;
    const std::string path = soundFileIn(soundFolders(), name);
    return paths.insert(path).first->c_str();
}

#ifndef SOUNDFILES_H
#define SOUNDFILES_H

#include <string>
#include <vector>

// Where the game finds its two sounds. The handset's install put them in /opt/tarvola and
// the game still plays them from there where they are; a distribution's package may not
// install into /opt, so otherwise they come from the game's installed data folder.

// The file `name` in the first of `folders` that holds it as a regular file; when none
// does, the path in the first folder, so that a missing sound fails to open, and is
// reported, just where it always was.
std::string soundFileIn(const std::vector<std::string> &folders, const std::string &name);

// The folders the game looks for its sounds in, in order: /opt/tarvola, then the data
// folder the build was configured to install into.
std::vector<std::string> soundFolders();

// The path the game plays `name` from: /opt/tarvola, then the data folder the build was
// configured to install into. The text stays valid for the rest of the program.
const char *installedSoundFile(const char *name);

#endif

#ifndef MENUMUSIC_H
#define MENUMUSIC_H

#include "sound/soundfiles.h"

// The menu music: where its file is, which plug-ins make its elements, and what the Music
// box does to it.

// The game plays the installed file through these factories; tests hand in other files.
// The names are read only while the pipeline is built.
struct MusicFactories
{
    const char *location = installedSoundFile("gamemusic.mp3");
    const char *sink = "autoaudiosink";
    const char *source = "filesrc";
    const char *decoder = "mpg123audiodec";
    const char *converter = "audioconvert";
    const char *parser = "mpegaudioparse";
};

// The music's elements in the order the samples pass them.
enum class MusicElement { source, parser, decoder, converter, sink };

enum class MusicAction { Play, Pause, Nothing };

// Checked plays, unchecked pauses, so the music goes on where it stopped; a partly
// checked box (which the Music box never is) leaves it alone.
inline MusicAction musicActionFor(int checkState)
{
    switch (checkState) {
    case 2:
        return MusicAction::Play;
    case 0:
        return MusicAction::Pause;
    default:
        return MusicAction::Nothing;
    }
}

#endif

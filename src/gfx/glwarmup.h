#pragma once

class QOffscreenSurface;

// Makes a GL context of this thread's own on `surface`, builds the game's program in it and
// lets both go. The process's first context loads the driver and starts its shader compiler,
// and the first program reads the driver's shader cache: done once ahead, on any thread, the
// first race does not wait for them. Nothing is kept; a surface or a context that cannot be
// made, or one without shaders, leaves things as they were.
void warmUpOpenGL(QOffscreenSurface &surface);

#ifndef GLPAINTENGINE_H
#define GLPAINTENGINE_H

// Makes painters on the game view use the toolkit's OpenGL paint engine, before the
// application object exists. Qt 4 chooses among several engines; Qt 5 paints GL widgets
// with its OpenGL 2 engine only, so there is nothing left to choose.
void preferOpenGLPaintEngine();

#endif

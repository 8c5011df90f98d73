#pragma once

#include <QByteArray>
#include <qopengl.h>

class QOpenGLContext;

// The game's two shaders, OpenGL ES 2.0 texts kept exactly as the game has always shipped
// them: textured triangles, the model's coordinates scaled by "scale", then placed by
// "matrix" and "projection"; no lighting.
extern const char vertexShaderText[];
extern const char fragmentShaderText[];

// What goes to the driver for an ES 2.0 text: the text itself on an OpenGL ES context; on a
// desktop OpenGL context the GLSL ES version line first, so that the text is compiled by the
// ES rules it was written for. Without it a desktop compiler reads desktop GLSL 1.10, which
// has no precision qualifiers: some drivers let them pass, others reject the text.
QByteArray shaderSourceFor(const char *text, bool openGLES);

// Compiles both texts for the current context and links them into a new program, with
// "vertex", "texture" and "normaali" bound to attribute locations 0, 1 and 2. A failed
// compile or link prints its log through qDebug and the program is returned anyway.
GLuint buildShaderProgram(const char *vertexText, const char *fragmentText);

// Whether the program linked, asked of the current context. A program that did not link
// draws nothing, and a race cannot be run with it.
bool programLinked(GLuint program);

// Whether a context runs the game's shaders: OpenGL 2.0 or OpenGL ES 2.0 and later. An older
// one has no shader functions, and a call to one of them crashes inside the driver.
bool contextRunsShaders(const QOpenGLContext *context);

/*
 * Turns a pair of shader texts into a linked GL program and answers whether a context or a program
 * is usable. buildShaderProgram compiles both texts through compileShader, which gets its version
 * line from shaderSourceFor, then links them and reports failures through failed and
 * reportShaderLog. Nothing stops at an error, so the caller learns of one by passing the returned
 * program to programLinked. Both functions need a current context, which they use without checking
 * for null.
 */
#include "gfx/shaderprogram.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

// The texts below are kept character for character, blanks and tabs included.
const char vertexShaderText[] =
    "attribute mediump vec4 vertex;\n"
    "attribute mediump vec2 texture; \n"
    "attribute mediump vec3 normaali; \n"
    "varying mediump vec2 v_tex; \n"
    "uniform mediump mat4 matrix;\n"
    "uniform mediump mat4 projection; \n"
    "uniform mediump float scale; \n"
    "void main()                 \n"
    "{                           \n"
    "   \tmat4 paikka = projection*matrix; \n"
    "\tvec4 apu = vertex;\t\t\n"
    "\tapu.xyz *= scale;\t\t\t\n"
    "\t\t\t\t\t\n"
    "\tgl_Position =paikka*apu;\t\t\n"
    "\t\t\t\n"
    "\t\n"
    " \tv_tex = texture;\t\t\t\t\n"
    "}                           \n";

const char fragmentShaderText[] =
    "varying mediump vec2 v_tex;                    \n"
    "       uniform sampler2D sampler;                      \n"
    "void main()                                \n"
    "{                                          \n"
    " mediump vec4 color = texture2D(sampler, v_tex); \n"
    " gl_FragColor = color;     \n"
    "}\n";

QByteArray shaderSourceFor(const char *text, bool openGLES)
{
    QByteArray source;
    if (!openGLES)
        source = "#version 100\n";
    source += text;
    return source;
}

namespace {

// A failed compile or link shows its log as one debug message; an empty log shows nothing.
void reportShaderLog(QOpenGLFunctions *gl, GLuint object, bool isProgram)
{
    // Stays 0 if the query writes nothing, which then counts as an empty log.
    GLint length = 0;
    if (isProgram)
        gl->glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        gl->glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in the length, so a length of 1 is a log without text.
    if (length <= 1)
        return;
    char *log = new char[size_t(length)];
    if (isProgram)
        gl->glGetProgramInfoLog(object, length, nullptr, log);
    else
        gl->glGetShaderInfoLog(object, length, nullptr, log);
    // The last of the `length` characters is the terminator's place: for a length of 20 that is
    // index 19.
    log[length - 1] = '\0';
    qDebug() << log;
    delete[] log;
}

GLuint compileShader(QOpenGLFunctions *gl, GLenum type, const char *text, bool openGLES)
{
    const QByteArray source = shaderSourceFor(text, openGLES);
    // Points into `source`, which must therefore live until glShaderSource has copied the text.
    // With no lengths given, GL reads up to the terminating null.
    const char *data = source.constData();
    const GLuint shader = gl->glCreateShader(type);
    gl->glShaderSource(shader, 1, &data, nullptr);
    gl->glCompileShader(shader);
    return shader;
}

bool failed(QOpenGLFunctions *gl, GLuint object, GLenum statusName)
{
    // Starting from GL_FALSE makes a query that writes nothing count as a failure.
    GLint status = GL_FALSE;
    // Link status belongs to a program and compile status to a shader, and GL has a separate query
    // for each.
    if (statusName == GL_LINK_STATUS)
        gl->glGetProgramiv(object, statusName, &status);
    else
        gl->glGetShaderiv(object, statusName, &status);
    return status == GL_FALSE;
}

} // namespace

GLuint buildShaderProgram(const char *vertexText, const char *fragmentText)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    QOpenGLFunctions *gl = context->functions();
    const bool openGLES = context->isOpenGLES();

    const GLuint vertexShader = compileShader(gl, GL_VERTEX_SHADER, vertexText, openGLES);
    const GLuint fragmentShader = compileShader(gl, GL_FRAGMENT_SHADER, fragmentText, openGLES);

    const GLuint program = gl->glCreateProgram();
    gl->glAttachShader(program, vertexShader);
    gl->glAttachShader(program, fragmentShader);
    // Fixed locations, whatever the driver would choose: the models point arrays 0, 1 and 2
    // at position, texture coordinate and normal.
    gl->glBindAttribLocation(program, 0, "vertex");
    gl->glBindAttribLocation(program, 1, "texture");
    gl->glBindAttribLocation(program, 2, "normaali");
    // Attribute locations take effect only at a link, so the three bindings have to come before
    // this call.
    gl->glLinkProgram(program);

    // The statuses are read only after the link. A text that did not compile makes the link fail
    // too, so one mistake can print both the shader's log and the program's.
    if (failed(gl, vertexShader, GL_COMPILE_STATUS))
        reportShaderLog(gl, vertexShader, false);
    if (failed(gl, fragmentShader, GL_COMPILE_STATUS))
        reportShaderLog(gl, fragmentShader, false);
    if (failed(gl, program, GL_LINK_STATUS))
        reportShaderLog(gl, program, true);

    // The program keeps what it needs; flagged for deletion, the shaders go with it.
    gl->glDeleteShader(vertexShader);
    gl->glDeleteShader(fragmentShader);
    return program;
}

bool programLinked(GLuint program)
{
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    return !failed(gl, program, GL_LINK_STATUS);
}

bool contextRunsShaders(const QOpenGLContext *context)
{
    // The null test comes first, since the other two calls go through the pointer.
    return context && context->isValid() && context->format().majorVersion() >= 2;
}

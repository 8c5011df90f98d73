// The game's shader program: its two texts, the version line a desktop driver needs, the
// program on desktop and ES contexts, and the logs of a failed compile or link.
#include "gfx/shaderprogram.h"

#include "glsurface.h"

#include <QCryptographicHash>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QtTest>

#include <cstring>

namespace {

// Builds shader programs in real OpenGL contexts and checks both the linked result and what was
// printed on the way. This list is the shared state: a CollectMessages object empties it and
// diverts Qt's messages into it while a program is being built, and the test reads it after that
// object is gone. The GL queries that follow need the context still current, so the surface
// outlives them in each test. Two further tests look only at the texts and need no context.
QStringList messages;

// A Qt message handler is a plain function pointer without a user argument, which is why the text
// goes to a list at file scope. The type is ignored, so a debug line counts as much as a warning.
void collectMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    messages << text;
}

// Lives in a block of its own around the build. The list is emptied at the start and not at the
// end, so it can still be read after the block, when the earlier handler is back and test failures
// print normally. Two of these must not overlap: the second would wipe what the first had
// gathered.
struct CollectMessages
{
    CollectMessages() { messages.clear(); previous = qInstallMessageHandler(collectMessage); }
    ~CollectMessages() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

QList<int> lineLengths(const char *text)
{
    QList<int> lengths;
    const QByteArray all(text);
    for (const QByteArray &line : all.split('\n'))
        lengths << line.size();
    return lengths;
}

GLint linkStatus(QOpenGLFunctions *gl, GLuint program)
{
    GLint status = GL_FALSE;
    gl->glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status;
}

// Compiles broken by a syntax error; links broken by a varying that no vertex shader writes.
const char brokenText[] = "void main() { this is not GLSL }\n";
// Compiles on its own, since a fragment shader alone cannot tell who writes its varyings. It has
// to use the varying: one that is declared but not read need not break the link.
const char fragmentReadingAnUnwrittenVarying[] =
    "varying mediump vec2 v_unwritten;\n"
    "void main() { gl_FragColor = vec4(v_unwritten, 0.0, 1.0); }\n";

} // namespace

class ShadersTest : public QObject
{
    Q_OBJECT

private slots:
    void textsAreKeptCharacterForCharacter();
    void desktopDriversGetTheVersionLine();
    void gameProgramLinksSilentlyOnADesktopContext();
    void gameProgramLinksOnAnESContext();
    void failuresPrintTheirLogsInOrder_data();
    void failuresPrintTheirLogsInOrder();
};

void ShadersTest::textsAreKeptCharacterForCharacter()
{
    // The lengths agree with the lines below: 434 characters in 18 lines plus 18 line feeds make
    // 452. The line lengths show where a text changed, and the hash catches a change that keeps
    // them, so an intended edit must update all three.
    QCOMPARE(int(std::strlen(vertexShaderText)), 452);
    QCOMPARE(int(std::strlen(fragmentShaderText)), 272);
    // Each line's length without its line feed; the empty piece after the last feed shows
    // that the text ends with one.
    QCOMPARE(lineLengths(vertexShaderText),
             (QList<int>{30, 32, 33, 28, 28, 33, 29, 28, 28, 37, 21, 21, 5, 27, 3, 1, 22, 28, 0}));
    QCOMPARE(lineLengths(fragmentShaderText), (QList<int>{47, 55, 43, 43, 49, 27, 1, 0}));
    QCOMPARE(QCryptographicHash::hash(vertexShaderText, QCryptographicHash::Sha256).toHex(),
             QByteArray("987547a766a303b7b2c2ef833afb05dfe821f8e0e365d6f1c0c98e8772347614"));
    QCOMPARE(QCryptographicHash::hash(fragmentShaderText, QCryptographicHash::Sha256).toHex(),
             QByteArray("284f9d49d1ef2d5fa6a6e3b243d7512300e32f81d13738edba0d641a67e25791"));
}

void ShadersTest::desktopDriversGetTheVersionLine()
{
    // True stands for an ES context, where the text goes through unchanged. Otherwise the version
    // line is put in front, because GLSL allows only comments and white space before it.
    QCOMPARE(shaderSourceFor(vertexShaderText, true), QByteArray(vertexShaderText));
    QCOMPARE(shaderSourceFor(vertexShaderText, false),
             QByteArray("#version 100\n") + vertexShaderText);
}

void ShadersTest::gameProgramLinksSilentlyOnADesktopContext()
{
    GLSurface surface;
    QVERIFY(surface.ready);
    QVERIFY(!QOpenGLContext::currentContext()->isOpenGLES());
    QOpenGLFunctions *gl = surface.gl;

    GLuint program;
    {
        CollectMessages collect;
        program = buildShaderProgram(vertexShaderText, fragmentShaderText);
    }
    QCOMPARE(messages, QStringList());
    QCOMPARE(linkStatus(gl, program), GL_TRUE);
    // Without a binding made before the link, the linker chooses attribute locations itself, so 0
    // and 1 are checked exactly. Uniform locations are free, and only -1, not found, is a failure.
    QCOMPARE(gl->glGetAttribLocation(program, "vertex"), 0);
    QCOMPARE(gl->glGetAttribLocation(program, "texture"), 1);
    for (const char *name : {"matrix", "projection", "scale"})
        QVERIFY2(gl->glGetUniformLocation(program, name) >= 0, name);

    // Nothing sets the sampler: it stays on texture unit 0, where the models bind.
    GLint unit = -1;
    gl->glGetUniformiv(program, gl->glGetUniformLocation(program, "sampler"), &unit);
    QCOMPARE(unit, 0);

    // Only the program remains: the shaders went with their deletion flag set.
    GLint attached = -1;
    gl->glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    QCOMPARE(attached, 2);
    gl->glDeleteProgram(program);
    // GL keeps an error until it is read, so this one check also covers the calls above.
    QCOMPARE(gl->glGetError(), GLenum(GL_NO_ERROR));
}

void ShadersTest::gameProgramLinksOnAnESContext()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGLES);
    format.setVersion(2, 0);
    QOpenGLContext context;
    context.setFormat(format);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    // Asking for ES is only a request: creation can succeed with a desktop context, hence the
    // second check.
    if (!context.create() || !context.isOpenGLES())
        QSKIP("this display offers no OpenGL ES context");
    QVERIFY(context.makeCurrent(&surface));

    GLuint program;
    {
        CollectMessages collect;
        program = buildShaderProgram(vertexShaderText, fragmentShaderText);
    }
    QCOMPARE(messages, QStringList());
    QOpenGLFunctions *gl = context.functions();
    QCOMPARE(linkStatus(gl, program), GL_TRUE);
    QCOMPARE(gl->glGetAttribLocation(program, "texture"), 1);
    gl->glDeleteProgram(program);
    // The surface is declared after the context and so is destroyed first; the context lets go of
    // it before that.
    context.doneCurrent();
}

void ShadersTest::failuresPrintTheirLogsInOrder_data()
{
    QTest::addColumn<QByteArray>("vertexText");
    QTest::addColumn<QByteArray>("fragmentText");
    // Which of vertex compile, fragment compile and link fail, in the order they are told.
    QTest::addColumn<QStringList>("failures");

    const QByteArray vertex(vertexShaderText), fragment(fragmentShaderText);
    // A program cannot link with a shader that failed to compile, so "link" ends every row, and
    // the last row is the one where it stands alone.
    QTest::newRow("vertex shader") << QByteArray(brokenText) << fragment
                                   << QStringList{"vertex", "link"};
    QTest::newRow("fragment shader") << vertex << QByteArray(brokenText)
                                     << QStringList{"fragment", "link"};
    QTest::newRow("both shaders") << QByteArray(brokenText) << QByteArray(brokenText)
                                  << QStringList{"vertex", "fragment", "link"};
    QTest::newRow("link only") << vertex << QByteArray(fragmentReadingAnUnwrittenVarying)
                               << QStringList{"link"};
}

void ShadersTest::failuresPrintTheirLogsInOrder()
{
    QFETCH(QByteArray, vertexText);
    QFETCH(QByteArray, fragmentText);
    QFETCH(QStringList, failures);

    GLSurface surface;
    QVERIFY(surface.ready);
    QOpenGLFunctions *gl = surface.gl;

    GLuint program;
    {
        CollectMessages collect;
        program = buildShaderProgram(vertexText.constData(), fragmentText.constData());
    }
    // A wrong count ends the test here, so first() below is not called on an empty list.
    QCOMPARE(messages.size(), failures.size());
    for (const QString &message : messages)
        QVERIFY2(message.contains("error", Qt::CaseInsensitive), qPrintable(message));
    if (failures.first() == "vertex")
        QVERIFY2(messages.first().contains("syntax", Qt::CaseInsensitive), qPrintable(messages.first()));
    if (failures == QStringList{"link"})
        QVERIFY2(messages.first().contains("v_unwritten"), qPrintable(messages.first()));

    // The game goes on with a program that draws nothing: its uniforms are not found.
    QCOMPARE(linkStatus(gl, program), GL_FALSE);
    QCOMPARE(gl->glGetUniformLocation(program, "matrix"), -1);
    gl->glDeleteProgram(program);
}

QTEST_MAIN(ShadersTest)
#include "test_shaders.moc"

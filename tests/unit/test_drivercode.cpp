// The GL driver's code let go at the menu: which mappings of a process's smaps are the
// driver's own unchanged pages, and, with mappings of this test's own files named as the
// driver's libraries, that a clean mapping's pages leave the resident memory and read as their
// file again, and that a written one is left as written.
#include "gfx/drivercode.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

class DriverCodeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void driverLibraries_data();
    void driverLibraries();
    void rangesOfSmaps_data();
    void rangesOfSmaps();
    void cleanPagesGoBackWrittenStay();
};

void DriverCodeTest::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
}

void DriverCodeTest::driverLibraries_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("driver");
    QTest::newRow("LLVM") << QByteArray("/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1") << true;
    QTest::newRow("LLVM, later") << QByteArray("/usr/lib/aarch64-linux-gnu/libLLVM.so.19.1") << true;
    QTest::newRow("software DRI driver") << QByteArray("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so") << true;
    QTest::newRow("gallium") << QByteArray("/usr/lib/x86_64-linux-gnu/libgallium-24.2.8-1.so") << true;
    QTest::newRow("a driver elsewhere") << QByteArray("/opt/mesa/lib/iris_dri.so") << true;
    QTest::newRow("GL's dispatch") << QByteArray("/usr/lib/x86_64-linux-gnu/libGLdispatch.so.0.0.0") << false;
    QTest::newRow("Qt") << QByteArray("/usr/lib/x86_64-linux-gnu/libQt5Core.so.5.15.8") << false;
    QTest::newRow("the game") << QByteArray("/usr/games/tarvola") << false;
    QTest::newRow("a folder named like LLVM") << QByteArray("/home/libLLVM/notes.txt") << false;
}

void DriverCodeTest::driverLibraries()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, driver);
    QCOMPARE(isGlDriverLibrary(path), driver);
}

namespace {

// One mapping's lines as the kernel writes them, its sizes in kB.
QByteArray smapsEntry(const char *range, const char *permissions, const char *path, int rss, int anonymous = 0,
                      int privateDirty = 0)
{
    return QByteArray(range) + " " + permissions + " 00000000 fe:01 1234                       " + path + "\n"
        + "Size:               2048 kB\nKernelPageSize:        4 kB\nRss:                " + QByteArray::number(rss)
        + " kB\nPss:                 " + QByteArray::number(rss) + " kB\nShared_Clean:          0 kB\n"
        + "Shared_Dirty:          0 kB\nPrivate_Clean:       " + QByteArray::number(rss - privateDirty)
        + " kB\nPrivate_Dirty:         " + QByteArray::number(privateDirty) + " kB\nAnonymous:             "
        + QByteArray::number(anonymous) + " kB\nSwap:                  0 kB\nVmFlags: rd ex mr mw me sd\n";
}

} // namespace

void DriverCodeTest::rangesOfSmaps_data()
{
    QTest::addColumn<QByteArray>("smaps");
    QTest::addColumn<int>("taken");  // how many ranges, all of them the entry named "want"
    const char *llvm = "/usr/lib/x86_64-linux-gnu/libLLVM-15.so.1";
    const QByteArray want = smapsEntry("7f0000400000-7f0000600000", "r-xp", llvm, 900);
    QTest::newRow("the compiler's code") << want << 1;
    QTest::newRow("its read-only data") << smapsEntry("7f0000400000-7f0000600000", "r--p", llvm, 30) << 1;
    QTest::newRow("relocated, then read-only")
        << smapsEntry("7f0000400000-7f0000600000", "r--p", llvm, 800, 800, 800) << 0;
    QTest::newRow("its writable data") << smapsEntry("7f0000400000-7f0000600000", "rw-p", llvm, 8) << 0;
    QTest::newRow("code a debugger wrote in")
        << smapsEntry("7f0000400000-7f0000600000", "r-xp", llvm, 900, 0, 4) << 0;
    QTest::newRow("another library's code")
        << smapsEntry("7f0000400000-7f0000600000", "r-xp", "/usr/lib/libQt5Gui.so.5", 900) << 0;
    QTest::newRow("anonymous memory") << smapsEntry("7f0000400000-7f0000600000", "r--p", "", 16) << 0;
    QTest::newRow("among others")
        << smapsEntry("55d0c0000000-55d0c0021000", "rw-p", "[heap]", 132, 132, 132)
               + smapsEntry("7f0000200000-7f0000400000", "r--p", llvm, 700, 700, 700) + want
               + smapsEntry("7f0000600000-7f0000800000", "rw-p", llvm, 12, 12, 12)
               + smapsEntry("7ffd00000000-7ffd00021000", "rw-p", "[stack]", 20, 20, 20)
        << 1;
    QTest::newRow("a path with spaces")
        << smapsEntry("7f0000400000-7f0000600000", "r-xp", "/opt/GL drivers/dri/swrast_dri.so", 900) << 1;
    QTest::newRow("no mappings") << QByteArray() << 0;
    QTest::newRow("cut off in its first line") << QByteArray("7f0000400000-7f00006") << 0;
}

void DriverCodeTest::rangesOfSmaps()
{
    QFETCH(QByteArray, smaps);
    QFETCH(int, taken);
    const std::vector<CodeRange> ranges = glDriverCodeRanges(smaps);
    QCOMPARE(int(ranges.size()), taken);
    for (const CodeRange &range : ranges)
        QVERIFY(range == (CodeRange {0x7f0000400000, 0x7f0000600000}));
}

namespace {

// Resident kB of the mapping starting at `start`, as this process's smaps gives it.
long residentKb(const void *start)
{
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray::number(quintptr(start), 16) + '-';
    bool in = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            in = true;
        else if (in && line.startsWith("Rss:"))
            return line.simplified().split(' ').value(1).toLong();
    }
    return -1;
}

bool listed(const void *start)
{
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const CodeRange &range : glDriverCodeRanges(file.readAll()))
        if (range.start == quintptr(start))
            return true;
    return false;
}

} // namespace

void DriverCodeTest::cleanPagesGoBackWrittenStay()
{
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/drivercode-XXXXXX"));
    QVERIFY(folder.isValid());
    const int size = 8 * 1024 * 1024;
    QByteArray contents(size, '\0');
    for (int i = 0; i < size; ++i)
        contents[i] = char(i * 7 + i / 4096);
    QFile clean(folder.filePath(QStringLiteral("libLLVM-clean.so.1")));
    QFile written(folder.filePath(QStringLiteral("libLLVM-written.so.1")));
    for (QFile *file : {&clean, &written}) {
        QVERIFY(file->open(QIODevice::ReadWrite));
        QCOMPARE(file->write(contents), qint64(size));
        // On the disk, as an installed library's pages are: clean, to be read again.
        QVERIFY(file->flush());
        QCOMPARE(fsync(file->handle()), 0);
    }
    const auto map = [&](QFile &file) {
        void *at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, file.handle(), 0);
        return at == MAP_FAILED ? nullptr : static_cast<char *>(at);
    };
    char *cleanPages = map(clean);
    char *writtenPages = map(written);
    QVERIFY(cleanPages && writtenPages);
    // Read in whole; the second written once at its start, both then read-only, as a
    // library's code and its relocated data are.
    volatile char read = 0;
    for (int i = 0; i < size; i += 4096)
        read = char(read + cleanPages[i] + writtenPages[i]);
    writtenPages[0] = 'w';
    QCOMPARE(mprotect(cleanPages, size, PROT_READ), 0);
    QCOMPARE(mprotect(writtenPages, size, PROT_READ), 0);
    QVERIFY(residentKb(cleanPages) >= size / 1024 - 64);
    QVERIFY(listed(cleanPages));
    QVERIFY(!listed(writtenPages));

    DriverCodeRelease release;
    const std::uint64_t released = release.finish();
    QVERIFY(released >= std::uint64_t(size));
    QVERIFY2(residentKb(cleanPages) < size / 1024 / 4, qPrintable(QString::number(residentKb(cleanPages))));
    // Nothing is lost: the clean pages read as their file, the written one as written.
    QVERIFY(std::memcmp(cleanPages, contents.constData(), size) == 0);
    QCOMPARE(writtenPages[0], 'w');
    QVERIFY(std::memcmp(writtenPages + 1, contents.constData() + 1, size - 1) == 0);
    munmap(cleanPages, size);
    munmap(writtenPages, size);
}

QTEST_GUILESS_MAIN(DriverCodeTest)
#include "test_drivercode.moc"

#pragma once

// What the game says on standard error, caught while a test runs.
#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

// Standard error goes to a file while this lives, and is written out again afterwards, so
// that nothing printed meanwhile is lost from the test's output.
struct StandardErrorCapture
{
    StandardErrorCapture()
    {
        file.open();
        std::fflush(stderr);
        saved = dup(2);
        dup2(file.handle(), 2);
    }
    ~StandardErrorCapture()
    {
        const QByteArray caught = text();
        dup2(saved, 2);
        close(saved);
        std::fwrite(caught.constData(), 1, size_t(caught.size()), stderr);
        std::fflush(stderr);
    }
    QByteArray text()
    {
        std::fflush(stderr);
        QFile reader(file.fileName());
        reader.open(QIODevice::ReadOnly);
        return reader.readAll();
    }

    QTemporaryFile file;
    int saved = -1;
};

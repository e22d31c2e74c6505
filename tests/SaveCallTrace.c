/*
    A library preloaded into a test process (LD_PRELOAD) that records, in the order they are
    made, the calls by which a file is saved: files made (with the permission bits asked for),
    fsync and fdatasync (with the path of what was synced), and renames. Each call appends one
    line to the file named by VYM_CALL_TRACE:

        create <mode in octal> <path>
        fsync <path>
        rename <from> <to>

    The calls themselves go on to the system's functions unchanged.
*/

#define _GNU_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*OpenFunction) (const char*, int, ...);
typedef int (*OpenAtFunction) (int, const char*, int, ...);
typedef int (*SyncFunction) (int);
typedef int (*RenameFunction) (const char*, const char*);
typedef int (*RenameAtFunction) (int, const char*, int, const char*);
typedef int (*RenameAt2Function) (int, const char*, int, const char*, unsigned int);

static void* next (const char* name)
{
    return dlsym (RTLD_NEXT, name);
}

/** Appends one line to the trace; nothing when no trace is asked for. */
static void record (const char* format, ...)
{
    const char* trace = getenv ("VYM_CALL_TRACE");

    if (trace == NULL)
        return;

    char line[3 * PATH_MAX];
    va_list args;
    va_start (args, format);
    const int length = vsnprintf (line, sizeof line, format, args);
    va_end (args);

    if (length <= 0)
        return;

    /* The system's own open, so that the trace's file is not itself recorded. */
    const int descriptor = ((OpenFunction) next ("open")) (trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

    if (descriptor < 0)
        return;

    const size_t size = (size_t) length < sizeof line ? (size_t) length : sizeof line - 1;
    ssize_t written = write (descriptor, line, size);
    (void) written;
    close (descriptor);
}

static void recordCreate (int flags, mode_t mode, const char* path)
{
    if ((flags & O_CREAT) != 0)
        record ("create %o %s\n", (unsigned) (mode & 07777), path);
}

static void recordSync (int descriptor)
{
    char link[64], path[PATH_MAX] = "?";
    snprintf (link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink (link, path, sizeof path - 1);

    if (length > 0)
        path[length] = '\0';

    record ("fsync %s\n", path);
}

/* The mode of a call that makes a file comes after its flags, and only then. */
#define RECORD_CREATE(flags, path)                                  \
    mode_t mode = 0;                                                \
    if (((flags) & (O_CREAT | __O_TMPFILE)) != 0)                   \
    {                                                               \
        va_list args;                                               \
        va_start (args, flags);                                     \
        mode = (mode_t) va_arg (args, int);                         \
        va_end (args);                                              \
    }                                                               \
    recordCreate (flags, mode, path)

int open (const char* path, int flags, ...)
{
    RECORD_CREATE (flags, path);
    return ((OpenFunction) next ("open")) (path, flags, mode);
}

int open64 (const char* path, int flags, ...)
{
    RECORD_CREATE (flags, path);
    return ((OpenFunction) next ("open64")) (path, flags, mode);
}

int openat (int folder, const char* path, int flags, ...)
{
    RECORD_CREATE (flags, path);
    return ((OpenAtFunction) next ("openat")) (folder, path, flags, mode);
}

int openat64 (int folder, const char* path, int flags, ...)
{
    RECORD_CREATE (flags, path);
    return ((OpenAtFunction) next ("openat64")) (folder, path, flags, mode);
}

int creat (const char* path, mode_t mode)
{
    recordCreate (O_CREAT, mode, path);
    return ((int (*) (const char*, mode_t)) next ("creat")) (path, mode);
}

int fsync (int descriptor)
{
    recordSync (descriptor);
    return ((SyncFunction) next ("fsync")) (descriptor);
}

int fdatasync (int descriptor)
{
    recordSync (descriptor);
    return ((SyncFunction) next ("fdatasync")) (descriptor);
}

int rename (const char* from, const char* to)
{
    const int result = ((RenameFunction) next ("rename")) (from, to);
    record ("rename %s %s\n", from, to);
    return result;
}

int renameat (int fromFolder, const char* from, int toFolder, const char* to)
{
    const int result = ((RenameAtFunction) next ("renameat")) (fromFolder, from, toFolder, to);
    record ("rename %s %s\n", from, to);
    return result;
}

int renameat2 (int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    const int result = ((RenameAt2Function) next ("renameat2")) (fromFolder, from, toFolder, to, flags);
    record ("rename %s %s\n", from, to);
    return result;
}

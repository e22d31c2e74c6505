#include "FileSaving.h"

#include "NativeFileNames.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSaving
{

namespace
{
    constexpr mode_t anyWritePermission = S_IWUSR | S_IWGRP | S_IWOTH;
    constexpr mode_t newFilePermissions = 0644;
    constexpr int maxLinksFollowed = 40;   // as many as the system follows itself
    constexpr int maxTemporaryNameTries = 100;

    juce::Result systemRefusal (int error)
    {
        return juce::Result::fail (juce::String (std::strerror (error)) + ".");
    }

    bool isReadOnlyPath (const std::string& path)
    {
        struct stat info {};

        if (path.empty() || ::stat (path.c_str(), &info) != 0)
            return false;

        return (info.st_mode & anyWritePermission) == 0 || ::access (path.c_str(), W_OK) != 0;
    }

    bool isFolderPath (const std::string& path)
    {
        struct stat info {};
        return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
    }

    std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');

        if (slash == std::string::npos)
            return ".";

        return slash == 0 ? std::string ("/") : path.substr (0, slash);
    }

    /** The nearest folder above path that exists (where missing folders would be made). */
    std::string nearestExistingFolder (const std::string& path)
    {
        auto folder = folderOf (path);
        struct stat info {};

        while (folder != "/" && folder != "." && ::stat (folder.c_str(), &info) != 0 && errno == ENOENT)
            folder = folderOf (folder);

        return folder;
    }

    /** The path at the end of the chain of links that starts at path: the path itself when
        nothing or no link stands there. Fails with the system's reason (a loop of links). */
    std::optional<std::string> followLinks (std::string path, int& error)
    {
        for (int i = 0; i <= maxLinksFollowed; ++i)
        {
            struct stat info {};

            if (::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return path;

            std::string target (PATH_MAX, '\0');
            const auto length = ::readlink (path.c_str(), target.data(), target.size());

            if (length <= 0)
            {
                error = length < 0 ? errno : ENOENT;
                return std::nullopt;
            }

            target.resize (static_cast<size_t> (length));
            path = target.front() == '/' ? target : folderOf (path) + "/" + target;
        }

        error = ELOOP;
        return std::nullopt;
    }

    /** Why what stands at path (no link) is not a file that may be replaced: a folder, and,
        with otherThanFiles, anything else but a regular file. Ok where nothing stands. */
    juce::Result checkKind (const std::string& path, bool otherThanFiles)
    {
        struct stat info {};

        if (::stat (path.c_str(), &info) != 0)
            return juce::Result::ok();

        if (S_ISDIR (info.st_mode))
            return juce::Result::fail ("A folder has that name.");

        if (otherThanFiles && ! S_ISREG (info.st_mode))
            return juce::Result::fail ("Something else has that name.");

        return juce::Result::ok();
    }

    /** Why the file at path (no link) cannot be written: checkSavable after the links. With
        writingNow, also what only the write itself would meet: a missing folder, and what is
        neither a folder nor a regular file, a pipe, a device or a socket, which would be
        replaced by a plain file (a device such as /dev/null then for every program). */
    juce::Result checkTarget (const std::string& path, bool writingNow)
    {
        if (const auto kind = checkKind (path, writingNow); kind.failed())
            return kind;

        if (isReadOnlyPath (path))
            return juce::Result::fail ("The file is read-only.");

        const auto folder = folderOf (path);

        if (writingNow && ! isFolderPath (folder))
            return juce::Result::fail ("The folder " + juce::String (folder) + " does not exist.");

        if (isReadOnlyPath (folder))
            return juce::Result::fail ("The folder " + juce::String (folder) + " is read-only.");

        return juce::Result::ok();
    }

    /** The reason of a failure at target, the file a name's links lead to: with the link's
        end named where it is not the name itself, so that the place that failed is told. */
    juce::Result naming (const juce::Result& result, const std::string& named, const std::string& target)
    {
        if (result.wasOk() || named == target)
            return result;

        return juce::Result::fail ("The link leads to " + juce::String (target) + "\n" + result.getErrorMessage());
    }

    /** The file's path with its links followed, or the reason there is none. */
    juce::Result resolve (const juce::File& file, std::string& path)
    {
        if (file == juce::File() || file.getFileName().isEmpty())
            return juce::Result::fail ("The file needs a name.");

        int error = 0;
        const auto followed = followLinks (NativeFileNames::nativePath (file), error);

        if (! followed.has_value())
            return systemRefusal (error);

        path = *followed;
        return juce::Result::ok();
    }

    /** A new hidden file in folder under a short name of its own (so that beside a name of
        any length it fits the file system), open for writing; -1 with errno set when none
        could be made. */
    int createTemporary (const std::string& folder, mode_t permissions, std::string& path)
    {
        for (int i = 0; i < maxTemporaryNameTries; ++i)
        {
            const auto suffix = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
            path = folder + "/.vym-" + suffix.toStdString();
            const int descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);

            if (descriptor >= 0 || errno != EEXIST)
                return descriptor;
        }

        return -1;
    }

    /** The replaced file's owner and permission bits, set before any data is written. The file
        was made with no more than those bits, so at no moment do others get what the replaced
        file denied them. The owner comes first: a change of owner clears the set-id bits. Where
        the system does not allow it (another owner, a file system without permission bits) the
        file keeps what it was made with. */
    void keepOwnerAndPermissions (int descriptor, const struct stat& replaced)
    {
        [[maybe_unused]] const bool ownerKept = ::fchown (descriptor, replaced.st_uid, replaced.st_gid) == 0;
        [[maybe_unused]] const bool permissionsKept = ::fchmod (descriptor, replaced.st_mode & 07777) == 0;
    }

    bool writeAll (int descriptor, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (descriptor, data, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            data += written;
            size -= static_cast<size_t> (written);
        }

        return true;
    }

    /** The new entry of the folder reaches the disk too (where the system can sync a folder). */
    void syncFolder (const std::string& folder)
    {
        const int descriptor = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (descriptor < 0)
            return;

        ::fsync (descriptor);
        ::close (descriptor);
    }

    /** Puts the data in place of the file at target (no link) through a temporary file. */
    juce::Result writeInPlace (const std::string& target, const juce::MemoryBlock& data)
    {
        struct stat replaced {};
        const bool replacing = ::stat (target.c_str(), &replaced) == 0;
        const auto folder = folderOf (target);
        const auto permissions = replacing ? (replaced.st_mode & 0777) : newFilePermissions;
        std::string temporary;
        const int descriptor = createTemporary (folder, permissions, temporary);

        if (descriptor < 0)
            return systemRefusal (errno);

        if (replacing)
            keepOwnerAndPermissions (descriptor, replaced);

        const bool synced = writeAll (descriptor, static_cast<const char*> (data.getData()), data.getSize())
                            && ::fsync (descriptor) == 0;
        int error = synced ? 0 : errno;

        if (::close (descriptor) != 0 && error == 0)
            error = errno;

        if (error == 0 && ::rename (temporary.c_str(), target.c_str()) != 0)
            error = errno;

        if (error != 0)
        {
            ::unlink (temporary.c_str());
            return systemRefusal (error);
        }

        syncFolder (folder);
        return juce::Result::ok();
    }
} // namespace

bool isReadOnly (const juce::File& file)
{
    return isReadOnlyPath (NativeFileNames::nativePath (file));
}

juce::Result checkSavable (const juce::File& file)
{
    std::string target;

    if (const auto resolved = resolve (file, target); resolved.failed())
        return resolved;

    return naming (checkTarget (target, false), NativeFileNames::nativePath (file), target);
}

juce::Result checkReplaceable (const juce::File& file)
{
    std::string target;

    if (const auto resolved = resolve (file, target); resolved.failed())
        return resolved;

    const auto named = NativeFileNames::nativePath (file);

    if (const auto kind = checkKind (target, true); kind.failed())
        return naming (kind, named, target);

    // The writer makes the missing folders of the name, never those at the end of a link: a
    // link into a folder that does not exist (a drive not mounted) cannot be written.
    return naming (checkTarget (target, named != target), named, target);
}

juce::Result makeFolder (const juce::File& folder)
{
    const auto path = NativeFileNames::nativePath (folder);

    if (isFolderPath (path))
        return juce::Result::ok();

    if (const auto existing = nearestExistingFolder (path); isReadOnlyPath (existing))
        return juce::Result::fail ("The folder " + juce::String (existing) + " is read-only.");

    return folder.createDirectory();
}

juce::Result replace (const juce::File& file, const std::function<void (juce::OutputStream&)>& write)
{
    std::string target;

    if (const auto resolved = resolve (file, target); resolved.failed())
        return resolved;

    const auto named = NativeFileNames::nativePath (file);

    if (const auto check = checkTarget (target, true); check.failed())
        return naming (check, named, target);

    juce::MemoryOutputStream out;
    write (out);
    return naming (writeInPlace (target, out.getMemoryBlock()), named, target);
}

} // namespace FileSaving

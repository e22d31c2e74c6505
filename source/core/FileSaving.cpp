#include "FileSaving.h"

#include "NativeFileNames.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace FileSaving
{

namespace
{
    constexpr mode_t anyWritePermission = S_IWUSR | S_IWGRP | S_IWOTH;

    juce::Result systemRefusal (int error)
    {
        return juce::Result::fail (juce::String (std::strerror (error)) + ".");
    }
} // namespace

bool isReadOnly (const juce::File& file)
{
    const auto path = NativeFileNames::nativePath (file);
    struct stat info {};

    if (path.empty() || ::stat (path.c_str(), &info) != 0)
        return false;

    return (info.st_mode & anyWritePermission) == 0 || ::access (path.c_str(), W_OK) != 0;
}

juce::Result checkSavable (const juce::File& file)
{
    if (file == juce::File() || file.getFileName().isEmpty())
        return juce::Result::fail ("The file needs a name.");

    if (NativeFileNames::isDirectory (file))
        return juce::Result::fail ("A folder has that name.");

    if (isReadOnly (file))
        return juce::Result::fail ("The file is read-only.");

    if (isReadOnly (file.getParentDirectory()))
        return juce::Result::fail ("The folder is read-only.");

    return juce::Result::ok();
}

juce::Result replace (const juce::File& file, const std::function<void (juce::OutputStream&)>& write)
{
    if (const auto check = checkSavable (file); check.failed())
        return check;

    const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return juce::Result::fail (out.getStatus().getErrorMessage() + ".");

        write (out);
        out.flush();

        if (out.getStatus().failed())
            return juce::Result::fail (out.getStatus().getErrorMessage() + ".");
    }

    const auto from = NativeFileNames::nativePath (temporary.getFile());
    const auto to = NativeFileNames::nativePath (file);

    if (::rename (from.c_str(), to.c_str()) != 0)
        return systemRefusal (errno);

    return juce::Result::ok();
}

} // namespace FileSaving

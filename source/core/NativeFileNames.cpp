#include "NativeFileNames.h"

#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace NativeFileNames
{

namespace
{
    bool exists (const std::string& path)
    {
        struct stat info {};
        return ::lstat (path.c_str(), &info) == 0;
    }

    /** The Latin-1 bytes of text; false when a character lies above 255. */
    bool toLatin1 (const juce::String& text, std::string& bytes)
    {
        bytes.clear();

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c > 0xff)
                return false;

            bytes.push_back (static_cast<char> (c));
        }

        return true;
    }

    /** The file's mode as stat gives it (links followed); 0 when there is no such file. */
    mode_t modeOf (const juce::File& file)
    {
        const auto path = nativePath (file);
        struct stat info {};
        return ! path.empty() && ::stat (path.c_str(), &info) == 0 ? info.st_mode : 0;
    }
}

juce::String decode (const char* bytes)
{
    const auto size = static_cast<int> (std::strlen (bytes));

    if (juce::CharPointer_UTF8::isValidString (bytes, size))
        return juce::String::fromUTF8 (bytes, size);

    juce::String text;
    text.preallocateBytes (static_cast<size_t> (size) * 2);

    for (int i = 0; i < size; ++i)
        text += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (bytes[i])));

    return text;
}

std::string nativePath (const juce::File& file)
{
    const auto path = file.getFullPathName();
    std::string utf8 (path.toRawUTF8());

    if (utf8.empty() || exists (utf8))
        return utf8;

    // Part by part from the root: each part as UTF-8 where that exists, else as Latin-1 bytes.
    const auto separator = juce::File::getSeparatorChar();
    const auto parts = juce::StringArray::fromTokens (path, juce::String::charToString (separator), {});
    std::string resolved;
    std::string latin1;

    for (int i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            resolved.push_back (static_cast<char> (separator));

        const std::string asUtf8 (parts[i].toRawUTF8());

        if (! exists (resolved + asUtf8) && toLatin1 (parts[i], latin1) && exists (resolved + latin1))
            resolved += latin1;
        else
            resolved += asUtf8;
    }

    return resolved;
}

juce::File childFile (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || name.isEmpty())
        return {};

    // The framework's getChildFile reads "~..." as a home folder and "../" as a step up; the
    // path is put together here instead, so the name stays the entry's own.
    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
}

bool isRegularFile (const juce::File& file)
{
    return S_ISREG (modeOf (file));
}

bool isDirectory (const juce::File& file)
{
    return S_ISDIR (modeOf (file));
}

bool isHiddenName (const juce::String& name)
{
    return name.startsWithChar ('.');
}

void forEachVisibleEntry (const juce::File& folder, const std::function<bool (const juce::String& name, bool isFolder)>& visit)
{
    const auto path = nativePath (folder);
    auto* dir = path.empty() ? nullptr : ::opendir (path.c_str());

    if (dir == nullptr)
        return;

    const auto prefix = path + "/";

    while (const auto* item = ::readdir (dir))
    {
        if (item->d_name[0] == '.')
            continue;

        bool isFolder = item->d_type == DT_DIR;

        if (item->d_type != DT_DIR && item->d_type != DT_REG)
        {
            struct stat info {};

            if (::stat ((prefix + item->d_name).c_str(), &info) != 0)
                continue;

            isFolder = S_ISDIR (info.st_mode);
        }

        if (! visit (decode (item->d_name), isFolder))
            break;
    }

    ::closedir (dir);
}

} // namespace NativeFileNames

#include "MidiCCMapFile.h"

#include "FileSaving.h"
#include "NativeFileNames.h"
#include "ParameterIDs.h"
#include "PatchFile.h"
#include "XmlInput.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MidiCCMapFile
{

const juce::String rootTag { "MidiCCMappings" };
const juce::String mappingTag { "Mapping" };

namespace
{
    const juce::Identifier parameterIDAttribute { "ParameterID" };
    const juce::Identifier ccNumberAttribute { "CCNumber" };
    constexpr int unbound = -1;
    constexpr int sustainPedal = 64;
    constexpr int firstChannelModeMessage = 120;

    juce::XmlElement* findMapping (const juce::XmlElement& document, const juce::String& parameterID)
    {
        for (auto* child : document.getChildIterator())
            if (child->getStringAttribute (parameterIDAttribute) == parameterID)
                return child;

        return nullptr;
    }

    const juce::String unreadableSuffix { ".unreadable" };

    /** True when anything stands at the path, a dangling link or a pipe included. */
    bool standsAtPath (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
    }

    /** True when what stands at the path is a link, or a chain of links, at whose end nothing
        stands. A loop of links, or a link that may not be followed, leads somewhere. */
    bool isLinkToNothing (const juce::File& file)
    {
        struct stat info {};
        const auto& path = file.getFullPathName();

        if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode) || ::stat (path.toRawUTF8(), &info) == 0)
            return false;

        return errno == ENOENT || errno == ENOTDIR;
    }

    juce::XmlElement& appendMapping (juce::XmlElement& document, const juce::String& parameterID)
    {
        auto* mapping = document.createNewChildElement (mappingTag);
        mapping->setAttribute (parameterIDAttribute, parameterID);
        mapping->setAttribute (ccNumberAttribute, unbound);
        return *mapping;
    }
} // namespace

const juce::StringArray& midiCCParameterIDs()
{
    namespace ID = ParameterIDs;
    static const juce::StringArray ids = []
    {
        auto list = patchVoiceParameterIDs();
        list.addArray ({ ID::controlMode, ID::assignmentMode, ID::octaveSelect, ID::reverbSize, ID::reverbDamping,
                         ID::reverbDecay, ID::reverbLevel, ID::portamentoGlobal, ID::portamentoVCO2, ID::vibratoRate,
                         ID::vibratoAmount, ID::arpRate, ID::arpSyncRate, ID::arpMode, ID::arpOctaves,
                         ID::arpState, ID::arpThird, ID::arpFifth, ID::arpSwing, ID::delayTimeLeft,
                         ID::delayTimeRight, ID::delaySyncTimeLeft, ID::delaySyncTimeRight, ID::delayHpf, ID::delayFeedback,
                         ID::delayMix, ID::delaySyncToggle, ID::masterVolume, ID::vymOnly });
        return list;
    }();
    return ids;
}

void fillDefaults (juce::XmlElement& document)
{
    document = juce::XmlElement (rootTag);

    for (const auto& id : midiCCParameterIDs())
        appendMapping (document, id);
}

juce::XmlElement& findOrCreateMapping (juce::XmlElement& document, const juce::String& parameterID)
{
    if (auto* mapping = findMapping (document, parameterID))
        return *mapping;

    return appendMapping (document, parameterID);
}

bool isBindableController (int number) noexcept
{
    return number >= 0 && number < firstChannelModeMessage && number != sustainPedal;
}

int readControllerNumber (const juce::XmlElement& mapping)
{
    const auto text = mapping.getStringAttribute (ccNumberAttribute).trim();

    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return unbound;

    const int number = text.getIntValue();
    return isBindableController (number) ? number : unbound;
}

int getControllerNumber (const juce::XmlElement& document, const juce::String& parameterID)
{
    const auto* mapping = findMapping (document, parameterID);
    return mapping != nullptr ? readControllerNumber (*mapping) : unbound;
}

void setControllerNumber (juce::XmlElement& document, const juce::String& parameterID, int ccNumber)
{
    findOrCreateMapping (document, parameterID).setAttribute (ccNumberAttribute, ccNumber);
}

void fillFrom (juce::XmlElement& document, const juce::XmlElement* source)
{
    fillDefaults (document);

    if (source == nullptr)
        return;

    for (const auto& id : midiCCParameterIDs())
        setControllerNumber (document, id, getControllerNumber (*source, id));
}

Found read (juce::XmlElement& document, const juce::File& file)
{
    const bool linkToNothing = isLinkToNothing (file);

    if (linkToNothing || ! standsAtPath (file))
    {
        fillDefaults (document);
        return linkToNothing ? Found::linkToNothing : Found::nothing;
    }

    const auto text = XmlInput::readTextFileOrLatin1 (file);
    const auto parsed = text.has_value() ? XmlInput::parse (*text) : nullptr;
    const bool isMap = parsed != nullptr && parsed->getTagName() == rootTag;
    fillFrom (document, isMap ? parsed.get() : nullptr);
    return isMap ? Found::map : Found::unreadable;
}

bool keepAside (const juce::File& file)
{
    if (file.isDirectory() || ! standsAtPath (file))
        return false;

    constexpr int maxAttempts = 1000;

    for (int i = 1; i <= maxAttempts; ++i)
    {
        const auto name = file.getFileName() + unreadableSuffix + (i > 1 ? "-" + juce::String (i) : juce::String());
        const auto aside = file.getSiblingFile (name);

        if (standsAtPath (aside))
            continue;

        const auto from = file.getFullPathName();
        const auto to = aside.getFullPathName();

        // link() never replaces an existing name, so an older kept file stays as it is.
        if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
        {
            ::unlink (from.toRawUTF8());
            return true;
        }

        if (errno == EEXIST)
            continue;

        // A file system without hard links: a rename, to a name that was free just now.
        return ::rename (from.toRawUTF8(), to.toRawUTF8()) == 0;
    }

    return false;
}

namespace
{
    bool writeWhole (const juce::XmlElement& document, const juce::File& target)
    {
        juce::FileOutputStream out (target);

        if (! out.openedOk())
            return false;

        document.writeTo (out);
        out.flush();
        return ! out.getStatus().failed();
    }
} // namespace

juce::Result write (const juce::XmlElement& document, const juce::File& file)
{
    if (const auto made = FileSaving::makeFolder (file.getParentDirectory()); made.failed())
        return made;

    // One rename: no moment without a map, and no retries with pauses as the framework's
    // replace makes when the target cannot be replaced.
    return FileSaving::replace (file, [&document] (juce::OutputStream& out) { document.writeTo (out); });
}

bool create (const juce::XmlElement& document, const juce::File& file)
{
    // Nothing is made in a read-only folder (FileSaving), nor a folder inside one.
    if (standsAtPath (file) || FileSaving::makeFolder (file.getParentDirectory()).failed()
        || FileSaving::checkSavable (file).failed())
        return false;

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    if (! writeWhole (document, temporary.getFile()))
        return false;

    // link() gives the written file the map's name only where no name stands, whoever made
    // it; the temporary name goes with the temporary file.
    const auto from = temporary.getFile().getFullPathName();
    const auto to = file.getFullPathName();

    if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
        return true;

    if (errno == EEXIST)
        return false;

    // A file system without hard links: the file is made only where none stands and written
    // in place (a reader meanwhile sees an unreadable map and leaves it alone).
    const auto descriptor = ::open (to.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (descriptor < 0)
        return false;

    ::close (descriptor);
    return writeWhole (document, file);
}

} // namespace MidiCCMapFile

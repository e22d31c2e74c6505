/*
 * Reads, repairs and writes the window settings in two forms: the XML document kept in the
 * settings file, and the property tree of an editor state. The six settings pass through
 * WindowSettings as a fixed array in names() order, so every loop pairs a tag with a value by
 * index, and each way in or out goes through clamped(). The normal size travels apart from them,
 * as an optional pair that exists only beside an extended view. read fills the document from the
 * file, or with defaults that it saves back; write saves it through FileSaving.
 */
#include "GuiSettings.h"

#include "FileSaving.h"
#include "XmlInput.h"

#include <cmath>
#include <optional>
#include <vector>

namespace GuiSettings
{

namespace
{
    // Compared case-sensitively in read, unlike the child tags, which are matched ignoring case.
    const juce::String rootTag { "GuiSettings" };
    const juce::Identifier valueAttribute { "val" };

    /** An element's value: its first attribute, whatever its name, read like atoi. */
    int readValue (const juce::XmlElement& element)
    {
        // An element with no attributes, such as <flip/>, reads 0.
        if (element.getNumAttributes() == 0)
            return 0;

        return XmlInput::leadingInt (element.getAttributeValue (0));
    }

    int flag (int value) noexcept
    {
        // Every nonzero value counts as on: -3 and 7 both give 1.
        return value != 0 ? 1 : 0;
    }

    // A string goes through leadingInt. A double is clamped to ±1e9 and truncated, so the cast
    // stays within int range: 1.7 gives 1, NaN and infinity give 0, and 1e12 gives 1000000000.
    // Other types use var's own int conversion, which turns true into 1.
    int propertyAsInt (const juce::var& value)
    {
        if (value.isString())
            return XmlInput::leadingInt (value.toString());

        if (value.isDouble())
            return static_cast<int> (juce::jlimit (-1.0e9, 1.0e9, std::isfinite (static_cast<double> (value)) ? static_cast<double> (value) : 0.0));

        return static_cast<int> (value);
    }
} // namespace

//==============================================================================
const std::array<juce::Identifier, WindowSettings::count>& WindowSettings::names()
{
    static const std::array<juce::Identifier, count> settingNames { Property::pluginWidth, Property::pluginHeight,
                                                                    Property::currentTab, Property::flip,
                                                                    Property::extend, Property::arpExtend };
    return settingNames;
}

std::array<int, WindowSettings::count> WindowSettings::toArray() const
{
    return { pluginWidth, pluginHeight, currentTab, flip, extend, arpExtend };
}

WindowSettings WindowSettings::fromArray (const std::array<int, count>& values)
{
    return { values[0], values[1], values[2], values[3], values[4], values[5] };
}

// Flags are normalized first because the width range depends on extend. With extend 5 it becomes 1
// and the range doubles to 1236..2472, so a width of 700 rises to 1236 and 3000 falls to 2472.
// Without extend, a width of 2000 gives 1236.
WindowSettings WindowSettings::clamped() const
{
    WindowSettings result;
    result.extend = flag (extend);
    result.currentTab = flag (currentTab);
    result.flip = flag (flip);
    result.arpExtend = flag (arpExtend);

    const int widthFactor = result.extend != 0 ? 2 : 1;
    result.pluginWidth = juce::jlimit (minimumWidth * widthFactor, maximumWidth * widthFactor, pluginWidth);
    result.pluginHeight = juce::jlimit (minimumHeight, maximumHeight, pluginHeight);
    return result;
}

NormalSize NormalSize::clamped() const
{
    return { juce::jlimit (minimumWidth, maximumWidth, width), juce::jlimit (minimumHeight, maximumHeight, height) };
}

//==============================================================================
void fillDefaults (juce::XmlElement& document)
{
    // Assigning a fresh element drops every child and attribute the document had.
    document = juce::XmlElement (rootTag);
    const auto defaults = WindowSettings {}.toArray();

    for (size_t i = 0; i < defaults.size(); ++i)
        document.createNewChildElement (WindowSettings::names()[i])->setAttribute (valueAttribute, defaults[i]);
}

juce::Result write (const juce::XmlElement& document, const juce::File& file)
{
    // If the folder cannot be made, that reason is returned and replace is not tried.
    if (const auto folder = FileSaving::makeFolder (file.getParentDirectory()); folder.failed())
        return folder;

    return FileSaving::replace (file, [&document] (juce::OutputStream& out) { document.writeTo (out); });
}

void read (juce::XmlElement& document, const juce::File& file)
{
    // A failed parse or a root of another name falls through to the defaults.
    auto parsed = XmlInput::parseFile (file);

    if (parsed != nullptr && parsed->getTagName() == rootTag)
    {
        document = std::move (*parsed);
        return;
    }

    fillDefaults (document);
    // The write's result is not checked: the document holds the defaults whether or not the save
    // succeeds.
    write (document, file);
}

WindowSettings getSettings (juce::XmlElement& document)
{
    std::array<int, WindowSettings::count> values {};
    const auto defaults = WindowSettings {}.toArray();

    // Reading also repairs the document. A document holding only <flip val="1"/> gains five
    // elements and reads as the defaults with flip 1. Clamped values go only into the returned
    // struct, not back into the document.
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto& name = WindowSettings::names()[i];
        auto* element = XmlInput::findChildIgnoringCase (document, name);

        if (element == nullptr)
        {
            element = document.createNewChildElement (name);
            element->setAttribute (valueAttribute, defaults[i]);
        }

        values[i] = readValue (*element);
    }

    return WindowSettings::fromArray (values).clamped();
}

void setSettings (juce::XmlElement& document, const WindowSettings& settings)
{
    const auto values = settings.clamped().toArray();
    // Matches ignoring case, so <PLUGINWIDTH> counts as pluginWidth; nullopt marks an element of
    // another name.
    const auto settingIndex = [] (const juce::XmlElement& element) -> std::optional<size_t>
    {
        for (size_t i = 0; i < static_cast<size_t> (WindowSettings::count); ++i)
            if (element.getTagName().equalsIgnoreCase (WindowSettings::names()[i]))
                return i;

        return std::nullopt;
    };

    // One pass over the children: the first element of each setting is kept (a copy that
    // keeps its tag as written), every other element of a setting goes, others stay in order.
    // Each child is detached from the front of the list, which takes constant time.
    std::array<std::unique_ptr<juce::XmlElement>, WindowSettings::count> updated;
    std::vector<std::unique_ptr<juce::XmlElement>> others;

    while (auto* child = document.getFirstChildElement())
    {
        // Detached without deleting. A later duplicate of a setting is neither kept nor moved
        // anywhere, so it is deleted when owned leaves scope.
        document.removeChildElement (child, false);
        std::unique_ptr<juce::XmlElement> owned (child);
        const auto index = settingIndex (*owned);

        if (! index.has_value())
            others.push_back (std::move (owned));
        else if (updated[*index] == nullptr)
            updated[*index] = std::move (owned);
    }

    // Prepending is constant time, so the list is rebuilt from its end: others, then the six.
    for (size_t i = updated.size(); i-- > 0;)
    {
        if (updated[i] == nullptr)
            updated[i] = std::make_unique<juce::XmlElement> (WindowSettings::names()[i]);

        updated[i]->setAttribute (valueAttribute, values[i]);
        document.prependChildElement (updated[i].release());
    }

    // After both passes, children [b, FLIP, pluginWidth, flip] become [b, pluginWidth,
    // pluginHeight, currentTab, FLIP, extend, arpExtend]. normalWidth and normalHeight are not
    // among the six, so they end up in front of them.
    for (auto it = others.rbegin(); it != others.rend(); ++it)
        document.prependChildElement (it->release());
}

WindowSettings fromProperties (const juce::ValueTree& properties)
{
    std::array<int, WindowSettings::count> values {};

    // A missing property reads 0 and is then clamped, so an empty tree gives 618 x 507 with every
    // flag off, not the struct's defaults.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = propertyAsInt (properties.getProperty (WindowSettings::names()[i], 0));

    return WindowSettings::fromArray (values).clamped();
}

void toProperties (const WindowSettings& settings, juce::ValueTree& properties)
{
    const auto values = settings.clamped().toArray();

    for (size_t i = 0; i < values.size(); ++i)
        properties.setProperty (WindowSettings::names()[i], values[i], nullptr);
}

std::optional<NormalSize> getNormalSize (const juce::XmlElement& document)
{
    const auto* extendElement = XmlInput::findChildIgnoringCase (document, Property::extend);
    const auto* width = XmlInput::findChildIgnoringCase (document, Property::normalWidth);
    const auto* height = XmlInput::findChildIgnoringCase (document, Property::normalHeight);

    // With extend 0, any normalWidth and normalHeight elements are ignored.
    if (extendElement == nullptr || flag (readValue (*extendElement)) == 0 || width == nullptr || height == nullptr)
        return std::nullopt;

    return NormalSize { readValue (*width), readValue (*height) }.clamped();
}

void setNormalSize (juce::XmlElement& document, const std::optional<NormalSize>& size)
{
    // Every match of either tag is deleted, duplicates and other letter cases included, so a new
    // pair never stands beside an old one.
    for (const auto& id : { Property::normalWidth, Property::normalHeight })
        while (auto* element = XmlInput::findChildIgnoringCase (document, id))
            document.removeChildElement (element, true);

    if (! size.has_value())
        return;

    const auto clamped = size->clamped();
    document.createNewChildElement (Property::normalWidth)->setAttribute (valueAttribute, clamped.width);
    document.createNewChildElement (Property::normalHeight)->setAttribute (valueAttribute, clamped.height);
}

std::optional<NormalSize> normalSizeFromProperties (const juce::ValueTree& properties)
{
    if (! properties.hasProperty (Property::normalWidth) || ! properties.hasProperty (Property::normalHeight))
        return std::nullopt;

    return NormalSize { propertyAsInt (properties[Property::normalWidth]),
                        propertyAsInt (properties[Property::normalHeight]) }.clamped();
}

void normalSizeToProperties (const std::optional<NormalSize>& size, juce::ValueTree& properties)
{
    if (! size.has_value())
    {
        properties.removeProperty (Property::normalWidth, nullptr);
        properties.removeProperty (Property::normalHeight, nullptr);
        return;
    }

    const auto clamped = size->clamped();
    properties.setProperty (Property::normalWidth, clamped.width, nullptr);
    properties.setProperty (Property::normalHeight, clamped.height, nullptr);
}

void clampProperties (juce::ValueTree& properties)
{
    // A valid pair is rewritten clamped as ints, and both are removed when either is missing, so a
    // lone normalWidth disappears.
    normalSizeToProperties (normalSizeFromProperties (properties), properties);

    const auto clamped = fromProperties (properties).toArray();

    for (size_t i = 0; i < clamped.size(); ++i)
    {
        const auto& name = WindowSettings::names()[i];

        // Absent names stay absent, even though fromProperties read them as 0.
        if (! properties.hasProperty (name))
            continue;

        const auto& value = properties[name];
        // A value is rewritten when its type is not int-like or its value differs. The string
        // "900" becomes the int 900, and a width of 5000 with extend off becomes 1236. A bool true
        // for flip is left as it is, because it reads 1.
        const bool isNumber = value.isInt() || value.isInt64() || value.isBool();

        if (! isNumber || propertyAsInt (value) != clamped[i])
            properties.setProperty (name, clamped[i], nullptr);
    }
}

} // namespace GuiSettings

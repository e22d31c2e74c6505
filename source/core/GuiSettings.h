#pragma once

/*
    The window settings: the editor's size and view, kept in the state child
    "PLUGINPROPERTIES" while an instance lives and carried from one instance to the
    next by the file "gui.xml":

        <GuiSettings>
          <pluginWidth val="824"/>   <pluginHeight val="676"/>   <currentTab val="0"/>
          <flip val="0"/>   <extend val="0"/>   <arpExtend val="0"/>
        </GuiSettings>

    While the extended view is shown, two more elements follow: the normal view's size, to
    which EXTEND returns (a file without them returns to half the extended width):

          <normalWidth val="830"/>   <normalHeight val="707"/>

    Elements are found by name ignoring letter case and read from their first attribute;
    other elements are kept. Every value read or written is clamped to what the editor
    can show, so a bad value cannot persist.
*/

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>

namespace GuiSettings
{
    inline const juce::Identifier pluginPropertiesType { "PLUGINPROPERTIES" };

    /** The properties of "PLUGINPROPERTIES", spelled here alone; the elements of "gui.xml"
        carry the same names. */
    namespace Property
    {
        inline const juce::Identifier pluginWidth { "pluginWidth" };
        inline const juce::Identifier pluginHeight { "pluginHeight" };
        inline const juce::Identifier currentTab { "currentTab" };
        inline const juce::Identifier flip { "flip" };
        inline const juce::Identifier extend { "extend" };
        inline const juce::Identifier arpExtend { "arpExtend" };
        /** The normal view's size, kept while the extended view is shown. */
        inline const juce::Identifier normalWidth { "normalWidth" };
        inline const juce::Identifier normalHeight { "normalHeight" };
    } // namespace Property

    /** The editor's size limits in the normal view; the extended view is twice as wide. */
    inline constexpr int minimumWidth = 618, maximumWidth = 1236;
    inline constexpr int minimumHeight = 507, maximumHeight = 1014;

    /** The six settings in file order. */
    struct WindowSettings
    {
        int pluginWidth = 824;
        int pluginHeight = 676;
        int currentTab = 0;
        int flip = 0;
        int extend = 0;
        int arpExtend = 0;

        static constexpr int count = 6;
        static const std::array<juce::Identifier, count>& names();

        std::array<int, count> toArray() const;
        static WindowSettings fromArray (const std::array<int, count>& values);

        /** The size within the editor's limits (618..1236 x 507..1014; extended 1236..2472 x
            507..1014) and every flag 0 or 1. */
        WindowSettings clamped() const;

        bool operator== (const WindowSettings&) const = default;
    };

    /** The normal view's size kept with the extended view. */
    struct NormalSize
    {
        int width = 0;
        int height = 0;

        /** The size within the normal view's limits. */
        NormalSize clamped() const;

        bool operator== (const NormalSize&) const = default;
    };

    /** Replaces the document's content by the six default elements. */
    void fillDefaults (juce::XmlElement& document);

    /** Writes the document with the framework's writer in place of the file (FileSaving::replace:
        never into a read-only file or folder), making its folder first. On failure the file is
        unchanged and the result says why. */
    juce::Result write (const juce::XmlElement& document, const juce::File& file);

    /** Replaces the document's content by the file's root element. A missing, empty,
        malformed or foreign file ("GuiSettings" is not its root) gives the default document,
        which is written back to the file. */
    void read (juce::XmlElement& document, const juce::File& file);

    /** The settings held by the document (clamped); an element that is missing is added
        with its default. */
    WindowSettings getSettings (juce::XmlElement& document);

    /** Puts the settings into the document: each element keeps its tag as written and moves
        behind the elements of other names. */
    void setSettings (juce::XmlElement& document, const WindowSettings& settings);

    /** The settings of a "PLUGINPROPERTIES" tree (missing values read 0, true reads 1), clamped. */
    WindowSettings fromProperties (const juce::ValueTree& properties);

    /** Stores the settings as int properties, without undo. */
    void toProperties (const WindowSettings& settings, juce::ValueTree& properties);

    /** The normal size a document holds (clamped), when it shows the extended view and holds
        both elements. */
    std::optional<NormalSize> getNormalSize (const juce::XmlElement& document);

    /** Puts the normal size into the document behind the six, or removes it. */
    void setNormalSize (juce::XmlElement& document, const std::optional<NormalSize>& size);

    /** The normal size a "PLUGINPROPERTIES" tree holds (clamped), when it holds both values. */
    std::optional<NormalSize> normalSizeFromProperties (const juce::ValueTree& properties);

    /** Stores the normal size as two int properties, or removes them, without undo. */
    void normalSizeToProperties (const std::optional<NormalSize>& size, juce::ValueTree& properties);

    /** Clamps the values a tree holds, without undo; values it lacks stay missing. */
    void clampProperties (juce::ValueTree& properties);
} // namespace GuiSettings

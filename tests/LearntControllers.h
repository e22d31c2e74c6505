#pragma once

/*
    Controllers learnt before a processor is made: the map file "cc.xml" binds them, for as long
    as the object lives, and processors made meanwhile read it.
*/

#include "core/DataFolders.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace vym::test
{

struct LearntControllers
{
    explicit LearntControllers (const std::vector<std::pair<const char*, int>>& bindings)
    {
        juce::String text ("<MidiCCMappings>");

        for (const auto& [id, number] : bindings)
            text << "<Mapping ParameterID=\"" << id << "\" CCNumber=\"" << number << "\"/>";

        file.getParentDirectory().createDirectory();
        file.replaceWithText (text + "</MidiCCMappings>");
    }

    ~LearntControllers() { file.deleteFile(); }

    LearntControllers (const LearntControllers&) = delete;
    LearntControllers& operator= (const LearntControllers&) = delete;

    const juce::File file { getMidiCCFile() };
};

} // namespace vym::test

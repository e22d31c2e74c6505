/*
 * Reads and writes the values of a VYM patch file and works out which file a save writes. Values
 * are written as plain numbers in the classic locale. They are read back clamped into each
 * parameter's range and set on the host parameter only when they change what it holds.
 * withPatchExtension trims the chosen name and strips ".xml" in any letter case. It then prefers
 * an existing regular file beside it, first with the lower-case extension, then with the extension
 * in another case found by walking the visible entries. The identifier lists fix which parameters
 * a patch holds and which the locks keep, and createEmptyPatchXml builds the skeleton the values
 * go into.
 */
#include "PatchFile.h"

#include "DataFolders.h"
#include "NativeFileNames.h"
#include "ParameterIDs.h"
#include "PresetState.h"
#include "XmlInput.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace PatchFile
{

const juce::String instrumentName { "VYM" };
const juce::String extension { ".xml" };

bool isVymPatch (const juce::XmlElement& root)
{
    const auto* metadata = XmlInput::findChildIgnoringCase (root, "metadata");
    const auto* instrument = metadata != nullptr ? XmlInput::findChildIgnoringCase (*metadata, "instrument") : nullptr;
    // The text must equal "VYM" exactly: letter case and any whitespace inside the element count,
    // so " VYM" is not a patch.
    return instrument != nullptr && instrument->getAllSubText() == instrumentName;
}

juce::String formatValue (float plainValue)
{
    std::ostringstream text;
    // The classic locale gives "." as decimal point and no digit grouping whatever the user's
    // locale; the stream's default precision gives six significant digits, so 0.1234567 writes
    // "0.123457".
    text.imbue (std::locale::classic());
    text << static_cast<double> (plainValue);
    return text.str();
}

float readValue (const juce::String& text, const juce::NormalisableRange<float>& range)
{
    auto value = XmlInput::readNumber (text);

    // A NaN would pass through jlimit unchanged, since every comparison with it is false, so it
    // becomes 0 first; in a range of 20 to 20000 it then reads as 20.
    if (std::isnan (value))
        value = 0.0;

    // Clamping in double turns infinities into the range ends before narrowing to float.
    return static_cast<float> (juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), value));
}

void applyValue (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto& range = parameter.getNormalisableRange();
    // The check below compares after a round trip through the parameter's own conversions, so a
    // value between two legal steps of a stepped parameter counts by the step it snaps to.
    const auto normalised = range.convertTo0to1 (readValue (text, range));

    // A value the parameter holds already is no change: the host hears of changes only (as
    // a host sees it, one more report can mark a project modified or write automation).
    if (parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)) == parameter.getValue())
        return;

    parameter.setValueNotifyingHost (normalised);
}

std::unique_ptr<juce::XmlElement> makeValueElement (const juce::String& parameterID,
                                                    const juce::RangedAudioParameter& parameter)
{
    auto element = std::make_unique<juce::XmlElement> (parameterID);
    // The stored normalised value is written in plain units, the units readValue clamps and
    // applyValue converts back.
    element->addTextElement (formatValue (parameter.convertFrom0to1 (parameter.getValue())));
    return element;
}

namespace
{
    /** A regular file of folder named stem + ".xml" in another letter case of the extension
        ("Upper.XML" for "Upper"), as the patch lists show it under stem; the empty file when
        there is none. Hidden names are not listed and not looked at. */
    juce::File findOtherCaseOfExtension (const juce::File& folder, const juce::String& stem)
    {
        // Stays the empty file when no entry matches.
        juce::File found;

        NativeFileNames::forEachVisibleEntry (folder, [&] (const juce::String& name, bool isFolder)
        {
            // The length check with a case-sensitive startsWith and a case-blind endsWith keeps
            // only the stem followed by ".xml" in some case: "Upper.XML" is 5 plus 4 characters;
            // returning true goes on to the next entry.
            if (isFolder || name.length() != stem.length() + extension.length() || ! name.startsWith (stem)
                || ! name.endsWithIgnoreCase (extension))
                return true;

            // A matching name that is not a regular file is passed over; returning false stops the
            // walk at the first hit.
            if (const auto file = NativeFileNames::childFile (folder, name); NativeFileNames::isRegularFile (file))
            {
                found = file;
                return false;
            }

            return true;
        });

        return found;
    }
} // namespace

juce::File withPatchExtension (const juce::File& chosen)
{
    // Spaces around a name are no part of it, nor of its extension ("Kick.xml " is "Kick.xml").
    const auto name = chosen.getFileName().trim();

    // "Bass.XML" names the patch "Bass" as "Bass.xml" does.
    const auto stem = (name.endsWithIgnoreCase (extension) ? name.dropLastCharacters (extension.length()) : name).trim();
    const auto folder = chosen.getParentDirectory();

    // A name of spaces alone, or of ".xml" alone, leaves no stem and so no file.
    if (stem.isEmpty())
        return {};

    // Beside the chosen file by its own name: "~Lead" is saved as "~Lead.xml" in that folder.
    const auto file = NativeFileNames::childFile (folder, stem + extension);

    // A patch the lists show under that name is the one a save replaces: "Upper.XML" for "Upper".
    if (NativeFileNames::isRegularFile (file))
        return file;

    // Compared with the empty file, which the search returns when nothing matched.
    if (const auto listed = findOtherCaseOfExtension (folder, stem); listed != juce::File())
        return listed;

    // With neither present, the new file with the lower-case extension.
    return file;
}

juce::File presetFolderFromState (const juce::ValueTree& preset)
{
    const auto path = preset.getProperty (PresetState::filePath).toString();

    // A relative path, or a folder that no longer exists, falls back to the patches folder.
    if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        return juce::File (path);

    return juce::File (getPatchesFolder());
}

} // namespace PatchFile

//==============================================================================
const juce::StringArray& patchVoiceParameterIDs()
{
    namespace ID = ParameterIDs;
    // A function-local static, built on the first call and shared by every caller after it.
    static const juce::StringArray ids {
        ID::vco1frequency, ID::vco1mod, ID::vco1modsource, ID::vco1pulse, ID::oscsync,
        ID::vco2frequency, ID::vco2mod, ID::vco2modsource, ID::vco2pulse, ID::env1attack,
        ID::env1decay, ID::env1sustain, ID::lforate, ID::LFOSYNCRATE, ID::vcfcutoff,
        ID::vcfresonance, ID::vcfvelocity, ID::vcfkeyscale, ID::VCO1V, ID::VCO2V,
        ID::vcfmode, ID::vcfmoddepth, ID::vcfmodsource, ID::vco1mix, ID::vco2mix,
        ID::env2attack, ID::env2decay, ID::env2sustain, ID::Bandpass, ID::VCO3MX,
        ID::VCO3V, ID::VCO3FQ, ID::VCO3LFOFREQ, ID::VCO3SYNCFREQ, ID::VCO3EXT,
        ID::lfosync, ID::LFOWV, ID::LFOINT, ID::LFOSYNCINTRO, ID::LFORetrigger,
        ID::VCO3LFOMODE, ID::VCO3ENVSOURCE, ID::VCO3WAVEOUT, ID::vcfkeyscalecentre, ID::PRESSUREAMOUNT,
        ID::AmpPressureTrim, ID::V1MPressureTrim, ID::V2MPressureTrim, ID::LFORatePressureTrim, ID::PRESSUREDEST,
        ID::VCFRESVEL, ID::VCFMODEVEL, ID::VCO1MODVEL, ID::VCO2MODVEL, ID::ENV1VEL,
        ID::ENV2VEL, ID::VCO3Intro, ID::VCO3SYNCINTRO, ID::VCO3Retrigger, ID::AmpVelocity
    };
    return ids;
}

const juce::StringArray& patchGlobalParameterIDs()
{
    namespace ID = ParameterIDs;
    // Unlike the voice list, this order is the order the file is written in.
    static const juce::StringArray ids {
        ID::bendRange, ID::globalTune, ID::controlMode, ID::assignmentMode, ID::octaveSelect,
        ID::reverbSize, ID::reverbDamping, ID::reverbDecay, ID::reverbLevel, ID::portamentoGlobal,
        ID::portamentoVCO2, ID::vibratoRate, ID::vibratoAmount, ID::arpSyncRate, ID::arpMode,
        ID::arpOctaves, ID::arpState, ID::arpSwing, ID::arpSeq1Notes, ID::arpSeq2Notes,
        ID::delayTimeLeft, ID::delayTimeRight, ID::delaySyncTimeLeft, ID::delaySyncTimeRight, ID::delayHpf,
        ID::delayFeedback, ID::delayMix, ID::delaySyncToggle, ID::masterVolume, ID::vymOnly
    };
    return ids;
}

bool isFxLockParameter (const juce::String& parameterID)
{
    namespace ID = ParameterIDs;
    // reverbPreset is kept by this lock but is in neither patch list, so a patch never carries it.
    static const juce::StringArray ids {
        ID::reverbSize, ID::reverbDamping, ID::reverbPreset, ID::reverbDecay, ID::reverbLevel,
        ID::delayTimeLeft, ID::delayTimeRight, ID::delaySyncTimeLeft, ID::delaySyncTimeRight, ID::delayHpf,
        ID::delayFeedback, ID::delayMix, ID::delaySyncToggle
    };
    return ids.contains (parameterID);
}

bool isArpLockParameter (const juce::String& parameterID)
{
    namespace ID = ParameterIDs;
    // arpThird and arpFifth likewise appear in neither patch list.
    static const juce::StringArray ids {
        ID::arpState, ID::arpSyncRate, ID::arpMode, ID::arpOctaves, ID::arpThird, ID::arpFifth, ID::arpSwing
    };
    return ids.contains (parameterID);
}

juce::XmlElement createEmptyPatchXml()
{
    juce::XmlElement patch ("patch");
    auto* metadata = patch.createNewChildElement ("metadata");

    // Created empty in this fixed order; only instrument gets text below.
    for (const auto* name : { "patch_name", "patch_author", "patch_collection", "patch_notes", "category",
                              "types", "timbres", "is_favourite" })
        metadata->createNewChildElement (name);

    metadata->createNewChildElement ("instrument")->addTextElement (PatchFile::instrumentName);
    // Left empty for the caller to fill with value and sequence elements.
    patch.createNewChildElement ("parameter_data");
    auto* macros = patch.createNewChildElement ("macro_data");

    for (const auto* name : { "macro1", "macro2", "macro3", "macro4" })
        macros->createNewChildElement (name);

    return patch;
}

/*
 * Builds the tag table from a fixed list of names and turns every change of selection into a
 * comma-terminated filter string sent to the table's listeners.
 */
#include "ZDJuce_TagsTableList.h"

namespace
{
    constexpr int columnWidth = 150;

    const char* const tagNames[] = {
        "Aggressive", "Ambient", "Arpeggio", "Atonal", "BandPass", "Bass", "Bell", "Bright", "Chord",
        "Classic", "Complex", "Dark", "Deep", "Detuned", "Dirty", "Distorted", "Drums", "Dynamic",
        "Edgy", "Evolving", "Fat", "Fifths", "Filthy", "Funk", "FX", "HighPass", "Hollow", "Keys",
        "Lead", "Legato", "LFO", "Lush", "Major", "Mellow", "Metallic", "Minor", "Modern",
        "Modulated", "Mono", "Noise", "Pad", "Pattern", "Perc", "Pluck", "Poly", "Resonant", "S&H",
        "Scary", "Sequence", "Shimmering", "Short", "Simple", "Slow", "Smooth", "Snappy", "Split",
        "Sweep", "Swell", "Sync", "Tension", "Thin", "Unison", "Warm", "Wobble", "Wub",
    };
}

ZDJuce_TagsTableList::ZDJuce_TagsTableList()
    : ZDJuce_TagBrowserTable ("Tags (cmd select multiple)", columnWidth),
      tags (tagNames, static_cast<int> (std::size (tagNames)))
{
    // The table serves its rows from tags, so it becomes its own model only after tags has been
    // filled.
    setModel (this);
    setMultipleSelectionEnabled (true);
}

void ZDJuce_TagsTableList::selectedRowsChanged (int)
{
    juce::String filter;

    // Selected rows are read in the order getSelectedRow returns them: with Bass and Dark selected
    // the filter is "Bass,Dark,", and with none selected it stays empty.
    for (int i = 0; i < getNumSelectedRows(); ++i)
        filter << tags[getSelectedRow (i)] << ",";

    sendActionMessage (filter);
}

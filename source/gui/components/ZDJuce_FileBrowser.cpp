#include "ZDJuce_FileBrowser.h"

namespace
{
    constexpr int stopTimeoutMilliseconds = 2000;
}

ZDJuce_FileBrowser::ZDJuce_FileBrowser (const juce::File& folder, bool includeDirectories, bool includeFiles)
{
    listThread.startThread();
    contentsList.setDirectory (folder, includeDirectories, includeFiles);
    listView.setVisible (true);
    addAndMakeVisible (listView);
}

ZDJuce_FileBrowser::~ZDJuce_FileBrowser()
{
    // The list must not be scanned while the members go; the thread stops after them anyway.
    contentsList.clear();
    listThread.stopThread (stopTimeoutMilliseconds);
}

void ZDJuce_FileBrowser::resized()
{
    listView.setBounds (getLocalBounds());
}

void ZDJuce_FileBrowser::setDirectory (const juce::File& folder)
{
    contentsList.setDirectory (folder, contentsList.isFindingDirectories(), contentsList.isFindingFiles());
}

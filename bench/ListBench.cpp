/*
    vym_list_bench [files] [rounds]

    Times how long the patch browser's file list takes to list a folder of patches: a folder of
    the given number of patch files (default 10000, created in a scrambled order in a temporary
    folder) is opened in a file pane of the browser, with its patch filter, and the time is taken
    from pointing the pane at the folder until its list holds every file and has stopped
    scanning, the message loop running meanwhile (the view takes the list's changes). Prints the
    median and the fastest of the rounds (default 5) in milliseconds.

    Needs a display: run it under xvfb-run. A tool to run by hand; not part of ctest.
*/

#include "ManyPatches.h"
#include "gui/components/PatchFileFilter.h"
#include "gui/components/ZDJuce_FileBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int defaultFiles = 10000;
constexpr int defaultRounds = 5;
/** A round that has not listed the folder by then is reported as failed. */
constexpr double giveUpSeconds = 600.0;

/** Milliseconds from pointing the pane at folder until it lists files files; negative when it
    gives up. */
double timeListing (ZDJuce_FileBrowser& pane, const juce::File& folder, int files)
{
    pane.setDirectory (juce::File());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(); };
    pane.setDirectory (folder);

    while (pane.isScanning() || pane.contentsList.getNumFiles() != files)
    {
        if (elapsed() > giveUpSeconds)
            return -1.0;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    return elapsed() * 1000.0;
}

} // namespace

int main (int argc, char** argv)
{
    const auto files = argc > 1 ? std::max (1, std::atoi (argv[1])) : defaultFiles;
    const auto rounds = argc > 2 ? std::max (1, std::atoi (argv[2])) : defaultRounds;

    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<double> times;

    {
        const vym::test::ManyPatches patches (files);
        const auto& folder = patches.root;
        PatchFileFilter filter;
        ZDJuce_FileBrowser pane (juce::File(), false, true);
        pane.setSize (247, 206);
        pane.contentsList.setFileFilter (&filter);

        for (int round = 0; round < rounds; ++round)
        {
            const auto ms = timeListing (pane, folder, files);
            std::printf ("round %d: %.1f ms\n", round + 1, ms);
            std::fflush (stdout);

            if (ms < 0.0)
                break;

            times.push_back (ms);
        }

        pane.contentsList.clear();
        pane.contentsList.setFileFilter (nullptr);
    }

    if (times.empty())
        return 1;

    std::sort (times.begin(), times.end());
    std::printf ("listing %d files: median %.1f ms, fastest %.1f ms (%zu rounds)\n", files, times[times.size() / 2],
                 times.front(), times.size());
    return 0;
}

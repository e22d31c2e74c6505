/*
 * Checks from inside a running test that the home, temporary and user folders JUCE reports all lie
 * below the temporary home that TestEnvironment made, not the account's real home.
 */
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <pwd.h>
#include <unistd.h>

namespace
{

juce::File realHomeFolder()
{
    // The password database gives the account's home regardless of HOME; with no entry the result
    // is an empty File.
    const auto* entry = ::getpwuid (::getuid());
    return entry != nullptr ? juce::File (juce::CharPointer_UTF8 (entry->pw_dir)) : juce::File();
}

TEST (TestEnvironment, JuceFoldersLieInAnEmptyTemporaryHome)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);

    EXPECT_NE (home, realHomeFolder());
    EXPECT_TRUE (home.getFullPathName().contains ("/vym-test-"));
    // tmp and home are siblings under the root, so tmp is a child of home's parent.
    EXPECT_TRUE (temporary.isAChildOf (home.getParentDirectory()));

    for (const auto location : { juce::File::userApplicationDataDirectory, juce::File::userDocumentsDirectory,
                                 juce::File::userMusicDirectory, juce::File::userDesktopDirectory })
        EXPECT_TRUE (juce::File::getSpecialLocation (location).isAChildOf (home)) << static_cast<int> (location);

    EXPECT_EQ (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}),
               home.getChildFile (".config").getFullPathName());
}

} // namespace

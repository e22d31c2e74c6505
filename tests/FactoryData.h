#pragma once

/*
    Installs the factory patches from the source tree into the test's own user data
    folder for as long as the object lives, the way scripts/run.sh installs them for a
    user. Processors built meanwhile start with the default patch; afterwards the folder
    is gone again, so other tests see a fresh install without factory data.
*/

#include "core/DataFolders.h"

#include <juce_core/juce_core.h>

namespace vym::test
{

class InstalledFactory
{
public:
    InstalledFactory()
    {
        const auto source = juce::File (VYM_FACTORY_DIR).getChildFile ("Patches");
        installed = source.copyDirectoryTo (target());
    }

    ~InstalledFactory()
    {
        target().deleteRecursively();
    }

    InstalledFactory (const InstalledFactory&) = delete;
    InstalledFactory& operator= (const InstalledFactory&) = delete;

    static juce::File target() { return DataFolders::getUserDataRoot().getChildFile ("Patches"); }
    static juce::File patchesFolder() { return target().getChildFile ("Patches"); }

    bool installed = false;
};

} // namespace vym::test

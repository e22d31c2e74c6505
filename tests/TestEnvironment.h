#pragma once

/*
    Every test process runs with its own empty home folder.

    The processor and the editor read and write settings and patch files below the
    user's home and configuration folders. Before anything of JUCE starts, main()
    creates a TestEnvironment, which makes a fresh folder below the system's
    temporary folder and points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
    XDG_CACHE_HOME and TMPDIR into it, so that no test reads a real user's files
    or writes into them, and parallel test processes do not meet in a shared
    folder. The destructor removes the folder and restores the variables.
    A test process started by another one (a death test, for example) uses the
    folder of the process that started it, named by VYM_TEST_ROOT, and leaves its
    removal to that process.
*/

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vym::test
{

class TestEnvironment final
{
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment (const TestEnvironment&) = delete;
    TestEnvironment& operator= (const TestEnvironment&) = delete;

    /** The process's temporary home folder. */
    const std::filesystem::path& getHome() const noexcept { return home; }

private:
    void setVariable (const char* name, const std::filesystem::path& value);

    bool ownsRoot;
    std::filesystem::path root;
    std::filesystem::path home;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedVariables;
};

} // namespace vym::test

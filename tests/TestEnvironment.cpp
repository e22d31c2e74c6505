/*
 * The constructor takes the root folder named by VYM_TEST_ROOT when a parent test process left
 * one, or else makes a fresh one with mkdtemp, then creates home and tmp below it and points HOME,
 * the XDG folders and TMPDIR there. Every variable goes through setVariable, which records its
 * earlier value, so the destructor can undo the changes in reverse order and then delete the root
 * only if this process made it.
 */
#include "TestEnvironment.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vym::test
{

namespace
{
    /** Set for the processes a test starts (death tests among them): they share its folder. */
    constexpr const char* rootVariable = "VYM_TEST_ROOT";

    std::optional<std::filesystem::path> inheritedFolder()
    {
        const char* const inherited = std::getenv (rootVariable);

        // An empty value, or one naming no directory, counts as no inherited folder.
        if (inherited == nullptr || *inherited == '\0' || ! std::filesystem::is_directory (inherited))
            return std::nullopt;

        return std::filesystem::path (inherited);
    }

    std::filesystem::path makeUniqueFolder()
    {
        const char* const tmp = std::getenv ("TMPDIR");
        // mkdtemp replaces the six trailing X in place, so pattern becomes the created path.
        std::string pattern = (tmp != nullptr && *tmp != '\0' ? std::string (tmp) : std::string ("/tmp"))
                            + "/vym-test-XXXXXX";

        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary folder from " + pattern);

        return pattern;
    }
} // namespace

// ownsRoot is declared before root, so it is initialised first and decides which folder root
// takes.
TestEnvironment::TestEnvironment()
    : ownsRoot (! inheritedFolder().has_value()),
      root (ownsRoot ? makeUniqueFolder() : *inheritedFolder()),
      home (root / "home")
{
    const auto tmp = root / "tmp";
    setVariable (rootVariable, root);
    std::filesystem::create_directories (home);
    std::filesystem::create_directories (tmp);

    setVariable ("HOME", home);
    setVariable ("XDG_CONFIG_HOME", home / ".config");
    setVariable ("XDG_DATA_HOME", home / ".local" / "share");
    setVariable ("XDG_CACHE_HOME", home / ".cache");
    setVariable ("TMPDIR", tmp);
}

TestEnvironment::~TestEnvironment()
{
    // Reverse order means a variable set twice ends with the value it had before the first set.
    for (auto it = savedVariables.rbegin(); it != savedVariables.rend(); ++it)
    {
        if (it->second.has_value())
            ::setenv (it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv (it->first.c_str());
    }

    if (ownsRoot)
    {
        std::error_code ignored;
        // Errors are swallowed so the destructor cannot throw.
        std::filesystem::remove_all (root, ignored);
    }
}

void TestEnvironment::setVariable (const char* name, const std::filesystem::path& value)
{
    const char* const previous = std::getenv (name);
    // nullopt marks a variable that did not exist, which the destructor then unsets rather than
    // setting to empty.
    savedVariables.emplace_back (name, previous != nullptr ? std::optional<std::string> (previous) : std::nullopt);
    ::setenv (name, value.c_str(), 1);
}

} // namespace vym::test

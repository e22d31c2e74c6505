// Windows in the GUI tests: a plug-in leaves X error handling to its host, and a test process
// has no host, so Xlib's default handler would end the process on the first harmless error
// (a virtual display without a window manager lacks the window-manager atoms that a new
// window's properties name). The tests install a handler that ignores X errors, as hosts do.
//
// Xlib keeps a few allocations of an opened display after it is closed. The library stays loaded
// to the end of the process, so that the leak checker of sanitizer builds can name it, and those
// allocations are not reported as leaks of ours.

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
using XErrorHandlerFunction = int (*) (void*, void*);
using XSetErrorHandlerFunction = XErrorHandlerFunction (*) (XErrorHandlerFunction);

int ignoreXError (void*, void*)
{
    return 0;
}

struct IgnoreXErrors : testing::Environment
{
    void SetUp() override
    {
        library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return;
        if (auto setHandler = reinterpret_cast<XSetErrorHandlerFunction> (dlsym (library, "XSetErrorHandler")))
            setHandler (ignoreXError);
    }

    void* library = nullptr; // never closed, see above
};

[[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment (new IgnoreXErrors());
} // namespace

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\nleak:libxcb.so\n";
}

// The sanitizer's settings for the tests built with AddressSanitizer, compiled into them so that
// every way of starting them (CTest, by hand) gets the same. GTK, WebKit and the engine keep
// allocations for the life of the process, which the leak check would list on every run.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:abort_on_error=1";
}

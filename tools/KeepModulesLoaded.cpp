// Linked into every program of the sanitizer build only.
//
// The graphics stack loads its drivers with dlopen and unloads them when SDL and EGL shut down.
// LeakSanitizer checks for leaks after that, so the driver's own leftovers show up with
// "<unknown module>" frames that no suppression in tools/lsan.supp can match, and that hide any
// leak of ours among them. Keeping every module loaded until the process ends gives the report
// whole stacks: the driver's leaks are suppressed by module name and ours are named.

extern "C" int dlclose(void* handle)
{
    (void)handle;
    return 0;
}

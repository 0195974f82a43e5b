// Default options of the sanitizer runtimes, linked into every executable of
// the sanitizer build. A finding stops the program at once (abort, so that no
// exit code a test expects can hide it) and its report goes to a file of the
// build's sanitizer-logs/ folder, which the test script checks after the run;
// a report of a child program that a test ran is kept that way as well.
// Options given in the environment (ASAN_OPTIONS, ...) still win.

#define ZEV_SANITIZER_COMMON "abort_on_error=1:halt_on_error=1:log_exe_name=1:log_path=" ZEV_SANITIZER_LOG

extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return ZEV_SANITIZER_COMMON
      ":detect_leaks=1:check_initialization_order=1:strict_init_order=1"
      ":detect_stack_use_after_return=1";
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
  return ZEV_SANITIZER_COMMON ":print_stacktrace=1";
}

__attribute__((used, visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0:suppressions=" ZEV_LSAN_SUPPRESSIONS;
}

}  // extern "C"

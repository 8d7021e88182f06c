// Linked into the engine only where AddressSanitizer instruments it (the
// asan and fuzz presets): the sanitizer's settings for the engine itself.
//
// LeakSanitizer's check at exit stops the process from a helper that it
// clones and that traces it. Started by zsh from a command substitution on
// a loaded machine, the engine was seen to stay there for good, running,
// with the helper waiting for it to stop, and the shell's TAB froze. So
// the engine's own runs check no leaks at exit: its code is checked for
// leaks in process by the test programs under the same sanitizers, and the
// program itself by valgrind's memcheck (memcheck_engine).
extern "C" const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier)
  return "detect_leaks=0";
}

// fontconfig keeps its font sets with offsets instead of pointers, so the
// sanitizer's reachability scan cannot always see them: a font folder the
// style sheet's tests install (and the library scans) can be reported as a
// leak of the library's own, depending on what its caches hold.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

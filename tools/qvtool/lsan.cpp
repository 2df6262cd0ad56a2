// Xerces-C keeps one small declaration per parse of a document with an
// external DTD subset (allocated in its prolog scanner and never freed);
// it is the library's, not ours, and the sanitizer build's runs of the tool
// must not fail for it.
extern "C" const char* __lsan_default_suppressions() { return "leak:xercesc_3_2::XMLScanner::scanProlog\n"; }

// Xerces-C keeps one small declaration per parse of a document with an
// external DTD subset (allocated in its prolog scanner and never freed);
// it is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:xercesc_3_2::XMLScanner::scanProlog\n"; }

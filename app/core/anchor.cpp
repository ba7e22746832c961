// Placeholder so the core library is never empty.
namespace tallyleaf_core { int core_library_anchor = 0; }

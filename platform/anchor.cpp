// Placeholder so the platform library is never empty.
namespace tallyleaf_platform { int platform_library_anchor = 0; }

/*
 * Embeds two PNG files in the library's read-only data while this source is assembled, and hands
 * out the address and length of their bytes. A file name is translated to its number and answered
 * by the number lookup, so both ways reach the same bytes. The result points into that static
 * data, so nothing has to be freed.
 */
#include "updater/updater_images.h"

#include "updater/updater_ids.h"

// UPDATER_IMAGES_DIR is the folder of the PNG files, set by the build.
#define UPDATER_EMBED(symbol, file)                                                                  \
    asm(".pushsection .rodata\n.balign 16\n.globl " #symbol "_begin\n.hidden " #symbol "_begin\n" #symbol \
        "_begin:\n.incbin \"" UPDATER_IMAGES_DIR "/" file "\"\n.globl " #symbol "_end\n.hidden " #symbol   \
        "_end\n" #symbol "_end:\n.popsection\n");                                                     \
    extern "C" const unsigned char symbol##_begin[];                                                   \
    extern "C" const unsigned char symbol##_end[];

UPDATER_EMBED(updater_background_tile, "background_tile.png")
UPDATER_EMBED(updater_icon, "updater_icon.png")

namespace {

UpdaterImage Bytes(const unsigned char* begin, const unsigned char* end)
{
    // The end label stands one past the last byte, so the difference is the exact file length.
    return {begin, static_cast<std::size_t>(end - begin)};
}

}  // namespace

UpdaterImage FindUpdaterImage(int id)
{
    switch (id) {
    case updater_ids::IDB_BACKGROUND: return Bytes(updater_background_tile_begin, updater_background_tile_end);
    case updater_ids::IDR_MAINFRAME: return Bytes(updater_icon_begin, updater_icon_end);
    default: return {};
    }
}

UpdaterImage FindUpdaterImage(const std::string& name)
{
    // Names are compared exactly, case included.
    if (name == "background_tile.png")
        return FindUpdaterImage(updater_ids::IDB_BACKGROUND);
    if (name == "updater_icon.png")
        return FindUpdaterImage(updater_ids::IDR_MAINFRAME);
    return {};
}

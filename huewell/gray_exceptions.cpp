/*
 * Keeps the set of colours declared gray in step with a CSV file. Readers get a cached set that is
 * parsed again only when the path, the file's existence or its stat data differ. Adding works on a
 * copy, writes the whole file and leaves the cache alone, so the next read notices the changed
 * file and loads it. Both directions use one packed integer per colour, with red in the high byte.
 */
#include "gray_exceptions.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/whole_file.h"
#include "platform/registry_path.h"
#include "same_file.h"

namespace huewell {
namespace {

const char kFileName[] = "PDFPageColorGray.csv";
const char kHeader[] = "Red,Green,Blue\r\n";

// "/a/b.csv" gives "/a", "/b.csv" gives "/" and a bare name gives ".", so the result is never
// empty.
std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Accepts exactly three numbers from 0 to 255, with spaces or a carriage return allowed only at
// the end. "255,0,10\r" passes; the header fails at its first letter, so it needs no special
// handling.
bool ParseLine(const std::string& line, uint32_t* packed)
{
    int v[3];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (pos >= line.size() || !std::isdigit(static_cast<unsigned char>(line[pos])))
            return false;
        long n = 0;
        // Stops as soon as n passes 255, so a long run of digits cannot overflow: "2560" ends at
        // 256 and is refused.
        while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])) && n <= 255)
            n = n * 10 + (line[pos++] - '0');
        if (n > 255)
            return false;
        v[i] = int(n);
        if (i < 2) {
            if (pos >= line.size() || line[pos] != ',')
                return false;
            ++pos;
        }
    }
    while (pos < line.size() && (line[pos] == '\r' || line[pos] == ' '))
        ++pos;
    if (pos != line.size())
        return false;
    *packed = PackRgb({uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])});
    return true;
}

GrayExceptions ReadFile(const std::string& path)
{
    GrayExceptions result;
    std::string text;
    if (platform::ReadFileContents(path, text) != 0)
        return result;
    size_t start = 0;
    uint32_t packed;
    while (start < text.size()) {
        // The last line may lack its newline; it then runs to the end of the text.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (ParseLine(text.substr(start, end - start), &packed))
            result.Colours().insert(packed);
        start = end + 1;
    }
    return result;
}

// Makes the missing parents first, from the top down. The recursion ends at "/" or ".", which are
// their own parents in FolderOf.
bool MakeFolders(const std::string& folder)
{
    struct stat st;
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent))
        return false;
    // EEXIST counts as success because another process may make the folder between the stat and
    // this call.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

struct CachedFile {
    std::string path;
    bool exists = false;
    struct stat st {};
    GrayExceptions exceptions;
};

CachedFile& Cache()
{
    static CachedFile cache;
    return cache;
}

}  // namespace

std::string GrayExceptionsPath() { return win32::PathBesideRegistry(kFileName); }

const GrayExceptions& CurrentGrayExceptions()
{
    CachedFile& cache = Cache();
    std::string path = GrayExceptionsPath();
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // A file that was absent and still is counts as unchanged, so the stat data is compared only
    // when it exists.
    if (path == cache.path && exists == cache.exists && (!exists || SameFile(st, cache.st)))
        return cache.exceptions;
    cache.path = path;
    cache.exists = exists;
    cache.st = exists ? st : (struct stat){};
    cache.exceptions = exists ? ReadFile(path) : GrayExceptions();
    return cache.exceptions;
}

int AddGrayExceptions(const std::unordered_set<uint32_t>& colours)
{
    // A copy, so a failed write leaves the cached set as it was.
    GrayExceptions merged = CurrentGrayExceptions();
    std::vector<uint32_t> added;
    for (uint32_t c : colours)
        if (merged.Colours().insert(c).second)
            added.push_back(c);
    if (added.empty())
        return 0;
    std::vector<uint32_t> all(merged.Colours().begin(), merged.Colours().end());
    // The set has no fixed order; sorting makes the same colours give the same file, ordered by
    // red, then green, then blue.
    std::sort(all.begin(), all.end());
    std::string text = kHeader;
    char line[32];
    for (uint32_t c : all) {
        std::snprintf(line, sizeof line, "%u,%u,%u\r\n", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        text += line;
    }
    std::string path = GrayExceptionsPath();
    if (!MakeFolders(FolderOf(path)) || platform::ReplaceFileContents(path, text, platform::Durability::Synced,
                                                                         platform::Target::RegularFile) != 0)
        return 0;
    return int(std::min<size_t>(added.size(), 0x7FFFFFFF));
}

}  // namespace huewell

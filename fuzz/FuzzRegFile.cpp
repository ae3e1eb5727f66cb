// Feeds arbitrary bytes to the registry hive reader. A refusal is clean;
// a crash, a sanitizer report or a leak is a finding, and so is a hive that
// reads but does not write back to text that reads as the same hive.

#include "RegFile.h"

#include <cstdint>
#include <cstdlib>

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString root = QStringLiteral("HKEY_CURRENT_USER");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    RegKeyNode tree;
    if (!ParseRegFile(bytes, root, tree))
        return 0;
    const QByteArray text = FormatRegFile(tree, root);
    RegKeyNode again;
    if (!ParseRegFile(text, root, again) || FormatRegFile(again, root) != text)
        std::abort();
    return 0;
}

// Feeds arbitrary bytes, read as UTF-8, to the XML tree reader that reads
// qbXML and the merchant gateway's answers. An Exception is a clean refusal;
// a crash, a sanitizer report, a leak or a slow unit is a finding, and so is
// a tree whose written form does not read back as the same tree (checked
// where the input declares no namespaces, whose prefixes the tree drops).

#include "Exception.h"
#include "XmlTree.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::unique_ptr<TXmlNode> root;
    try {
        root = ParseXmlTree(QString::fromUtf8(bytes));
    } catch (const Exception &) {
        return 0;
    }
    const QString written = root->OuterXml();
    if (root->Clone()->OuterXml() != written)
        std::abort();
    if (bytes.contains("xmlns"))
        return 0;
    // Line ends and attribute whitespace are normalised by the first reading
    // of what was written; from then on the written form stays the same.
    try {
        const QString again = ParseXmlTree(written)->OuterXml();
        if (ParseXmlTree(again)->OuterXml() != again)
            std::abort();
    } catch (const Exception &) {
        std::abort();
    }
    return 0;
}

// Feeds arbitrary bytes to the XML document loader. An Exception is a clean
// refusal; a crash, a sanitizer report or a leak is a finding, and so is a
// document that loads but does not save to XML that loads as the same
// document.

#include "Exception.h"
#include "XmlDocument.h"

#include <cstdint>
#include <cstdlib>

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TXmlDocument document;
    try {
        document.LoadXml(bytes);
    } catch (const Exception &) {
        return 0;
    }
    try {
        const QByteArray xml = document.ToXml();
        TXmlDocument again;
        again.LoadXml(xml);
        if (again.ToXml() != xml)
            std::abort();
    } catch (const Exception &) {
        std::abort();
    }
    return 0;
}

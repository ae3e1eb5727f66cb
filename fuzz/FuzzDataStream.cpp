// Feeds arbitrary bytes to the data stream reader. A refusal is clean; a
// crash, a sanitizer report or a leak is a finding, and so is a stream that
// reads but does not write back to the very same bytes (the format has one
// form for each content).

#include "DADataStream.h"

#include <cstdint>
#include <cstdlib>

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<TDAStreamTable> tables;
    try {
        tables = ReadDataStream(bytes);
    } catch (const EDAStreamError &) {
        return 0;
    }
    TDADataStreamWriter writer;
    for (const TDAStreamTable &table : tables)
        writer.AddTable(table);
    if (writer.Data() != bytes)
        std::abort();
    return 0;
}

// Feeds arbitrary bytes to the binary message reader: whole messages
// (header, compression, names, faults) and bare bodies read as the contract
// types. Any exception derived from korv::Exception is a clean refusal;
// a crash, a sanitizer report, a leak or another exception type is a finding.

#include "ContractValues.h"

#include "ROBinMessage.h"

#include <cstdint>

using namespace korv;

namespace {

void ReadBody(TROBinSerializer &reader, uint8_t selector)
{
    fuzz::ReadValue(reader, selector, [](TROComplexType *value, const TROClassInfo &type) {
        TROBinSerializer writer;
        writer.WriteStruct(u"Value", value, type);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::RegisterTypes();
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        if (mode & 0x80) {
            // A whole message, then typed values from its body.
            TROBinMessage message;
            message.SetMaxDecompressedSize(1 << 20);
            message.ReadFromStream(bytes);
            ReadBody(message.BodyReader(), mode);
            ReadBody(message.BodyReader(), mode >> 3);
        } else {
            TROBinSerializer reader;
            reader.SetReadBuffer(bytes);
            ReadBody(reader, mode);
        }
    } catch (const Exception &) {
    }
    return 0;
}

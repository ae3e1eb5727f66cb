// Feeds arbitrary bytes to the SOAP message reader: whole messages (envelope,
// header, body, faults), then the body's "Value" read as the contract types.
// Any exception derived from korv::Exception is a clean refusal; a crash, a
// sanitizer report, a leak or another exception type is a finding.

#include "ContractValues.h"

#include "ROSOAPMessage.h"

#include <cstdint>

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::RegisterTypes();
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        TROSOAPMessage message;
        message.ReadFromStream(bytes);
        fuzz::ReadValue(message.Serializer(), data[0], [](TROComplexType *value, const TROClassInfo &type) {
            TROSOAPMessage writer;
            writer.InitializeRequestMessage(nullptr, "L", "S", "Op");
            writer.Serializer().WriteStruct(u"Value", value, type);
            writer.Finalize();
            writer.WriteToStream();
        });
    } catch (const Exception &) {
    }
    return 0;
}

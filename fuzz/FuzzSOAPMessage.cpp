// Feeds arbitrary bytes to the SOAP message reader: whole messages (envelope,
// header, body, faults), then the body's "Value" read as the contract types.
// Any exception derived from korv::Exception is a clean refusal; a crash, a
// sanitizer report, a leak or another exception type is a finding.

#include "tstRemoting_Intf.h"

#include "ROSOAPMessage.h"

#include <cstdint>

using namespace korv;

namespace {

template <class T>
void ReadStruct(TROSerializer &reader)
{
    std::unique_ptr<T> value;
    reader.ReadStructAs(u"Value", T::ClassInfo, value);
    if (value) {
        // Whatever was read must write again.
        TROSOAPMessage writer;
        writer.InitializeRequestMessage(nullptr, "L", "S", "Op");
        writer.Serializer().WriteStruct(u"Value", value.get(), T::ClassInfo);
        writer.Finalize();
        writer.WriteToStream();
    }
}

template <class T>
void ReadArray(TROSerializer &reader)
{
    std::unique_ptr<T> value;
    reader.ReadArrayAs(u"Value", T::ClassInfo, value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registered = [] {
        tstRemoting_Intf_Initialize();
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        TROSOAPMessage message;
        message.ReadFromStream(bytes);
        TROSerializer &reader = message.Serializer();
        switch (data[0] % 6) {
        case 0: ReadStruct<tstNode>(reader); break;
        case 1: ReadStruct<tstAllKinds>(reader); break;
        case 2: ReadStruct<kxVehicle>(reader); break;
        case 3: ReadArray<tstNodeArray>(reader); break;
        case 4: ReadArray<kxStringArray>(reader); break;
        default: ReadStruct<tstLoginInfo5>(reader); break;
        }
    } catch (const Exception &) {
    }
    return 0;
}

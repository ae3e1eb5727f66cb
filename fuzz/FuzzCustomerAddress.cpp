// Feeds arbitrary text, read as UTF-8, as a QuickBooks address aggregate.
// An Exception is a clean refusal; a crash, a sanitizer report, a leak or a
// slow unit is a finding, and so is an address that does not read back the
// same from the XML it writes or from the memo the forms show for it.

#include "Exception.h"
#include "uCustomerAddress.h"

#include <cstdint>
#include <cstdlib>

using namespace korv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TQBAddressFields address;
    try {
        address = AddressFromXml(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const Exception &) {
        return 0;
    }
    try {
        if (AddressFromXml(AddressToXml(address)) != address)
            std::abort();
    } catch (const Exception &) {
        std::abort();
    }
    TQBAddressFields fromMemo;
    QString error;
    if (!AddressFromMemo(AddressToMemo(address), address, 5, fromMemo, error) || fromMemo != address)
        std::abort();
    (void)AddressCityLine(address);
    return 0;
}

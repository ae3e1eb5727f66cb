// Reading SOAP messages of growing size: an ordinary body of many values,
// many attributes in elements of 256 (the most an element may have), the
// most namespace declarations and the longest namespace names allowed,
// with leaves full of prefixed attributes, and one element of n attributes
// (refused). Time should grow with the input, not with its square: compare
// the bytes per second across sizes and the fitted complexity.
//   build/bench/bench_soapreader
#include "ROExceptions.h"
#include "ROSOAPMessage.h"
#include "XmlLimits.h"

#include <benchmark/benchmark.h>

using namespace korv;

namespace {

QByteArray Message(const QByteArray &declarations, const QByteArray &content)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body><ns:OpResponse xmlns:ns=\"urn:L-S\"" + declarations + ">"
        + content + "</ns:OpResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// 250 prefixes (with the envelope's and the operation's, within the 256
// that may be in scope), each naming a namespace `length` characters long
// that differs from the others only at its end.
QByteArray Declarations(int length)
{
    QByteArray declarations;
    for (int k = 0; k < 250; ++k) {
        const QByteArray number = QByteArray::number(k);
        declarations += " xmlns:p" + number + "=\"urn:" + QByteArray(length - 4 - number.size(), 'n') + number + "\"";
    }
    return declarations;
}

// Leaves of 250 attributes, one with each prefix and the same local name:
// the reader compares each with all before it, namespace names in full.
QByteArray PrefixedLeaves(int count)
{
    QByteArray leaf = "<leaf";
    for (int k = 0; k < 250; ++k)
        leaf += " p" + QByteArray::number(k) + ":a=\"\"";
    leaf += "/>";
    return leaf.repeated(count);
}

void Read(benchmark::State &state, const QByteArray &stream, bool refused = false)
{
    for (auto _ : state) {
        TROSOAPMessage message;
        try {
            message.ReadFromStream(stream);
            if (refused)
                state.SkipWithError("not refused");
        } catch (const EROStreamError &) {
            if (!refused)
                state.SkipWithError("refused");
        }
        benchmark::DoNotOptimize(message);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * stream.size());
}

// n values of an array of records.
void BM_OrdinaryBody(benchmark::State &state)
{
    const QByteArray item = "<item><ID>12345</ID><Name>Front door speaker</Name><Price>12.34</Price>"
                            "<Stamp>2024-02-29T23:59:59.500</Stamp></item>";
    Read(state, Message(QByteArray(), "<Items>" + item.repeated(int(state.range(0))) + "</Items>"));
}

// n attributes in elements of 256 each.
void BM_ManyAttributes(benchmark::State &state)
{
    QByteArray leaf = "<leaf";
    for (int k = 0; k < 256; ++k)
        leaf += " a" + QByteArray::number(k) + "=\"\"";
    leaf += "/>";
    Read(state, Message(QByteArray(), leaf.repeated(int(state.range(0)) / 256)));
}

// n prefixed attributes in leaves of 250, under 250 declarations with
// names of 64 characters (as real ones) or of the most allowed.
void BM_PrefixedAttributes(benchmark::State &state, int nameLength)
{
    Read(state, Message(Declarations(nameLength), PrefixedLeaves(int(state.range(0)) / 250)));
}
void BM_PrefixedAttributesShortNames(benchmark::State &state) { BM_PrefixedAttributes(state, 64); }
void BM_PrefixedAttributesLongNames(benchmark::State &state) { BM_PrefixedAttributes(state, MaxXmlNamespaceLength); }

// One element with n attributes, refused.
void BM_RefusedAttributes(benchmark::State &state)
{
    QByteArray attributes;
    for (int k = 0; k < state.range(0); ++k)
        attributes += " a" + QByteArray::number(k) + "=\"\"";
    Read(state, Message(QByteArray(), "<leaf" + attributes + "/>"), true);
}

} // namespace

// The argument is the number of values or attributes.
BENCHMARK(BM_OrdinaryBody)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_ManyAttributes)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PrefixedAttributesShortNames)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PrefixedAttributesLongNames)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RefusedAttributes)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();

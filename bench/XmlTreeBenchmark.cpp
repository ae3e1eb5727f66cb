// Reading a document whose one text is split into pieces of ten characters
// by comments, CDATA sections or processing instructions, against the same
// text in one piece: the split text should read within a small factor of
// the whole one, and time should grow with the input, not with its square
// (16,000 pieces are a text of 160,000 characters). Likewise for many
// attributes, prefixed attributes under many namespace declarations, and
// the refusal of an element with too many attributes.
//   build/bench/bench_xmltree
#include "Exception.h"
#include "XmlTree.h"

#include <QString>

#include <benchmark/benchmark.h>

using namespace korv;

namespace {

constexpr int PieceLength = 10;

enum Separator { NoSeparator, Comment, CData, ProcessingInstruction };

QString Document(int pieces, Separator separator)
{
    QString xml = QStringLiteral("<QBXML><QBXMLMsgsRq onError=\"stopOnError\"><CustomerAddRq><CustomerAdd><Name>");
    xml.reserve(pieces * (PieceLength + 16) + 100);
    for (int i = 0; i < pieces; ++i) {
        if (i > 0) {
            switch (separator) {
            case NoSeparator: break;
            case Comment: xml += QStringLiteral("<!---->"); break;
            case CData: xml += QStringLiteral("<![CDATA[c]]>"); break;
            case ProcessingInstruction: xml += QStringLiteral("<?p?>"); break;
            }
        }
        xml += QString(PieceLength, QLatin1Char('a' + i % 26));
    }
    return xml + QStringLiteral("</Name></CustomerAdd></CustomerAddRq></QBXMLMsgsRq></QBXML>");
}

void Read(benchmark::State &state, Separator separator)
{
    const int pieces = int(state.range(0));
    const QString xml = Document(pieces, separator);
    for (auto _ : state) {
        auto root = ParseXmlTree(xml);
        benchmark::DoNotOptimize(root);
    }
    state.SetComplexityN(pieces);
    state.SetBytesProcessed(state.iterations() * xml.size() * qint64(sizeof(QChar)));
}

void BM_WholeText(benchmark::State &state) { Read(state, NoSeparator); }
void BM_TextSplitByComments(benchmark::State &state) { Read(state, Comment); }
void BM_TextSplitByCData(benchmark::State &state) { Read(state, CData); }
void BM_TextSplitByPIs(benchmark::State &state) { Read(state, ProcessingInstruction); }

// n attributes in elements of 256 each (the most an element may have).
void BM_ManyAttributes(benchmark::State &state)
{
    const int count = int(state.range(0));
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < count; ++i) {
        if (i % 256 == 0)
            xml += i ? QStringLiteral("/><e") : QStringLiteral("<e");
        xml += QStringLiteral(" a%1=\"%1\"").arg(i);
    }
    xml += QStringLiteral("/></r>");
    for (auto _ : state) {
        auto root = ParseXmlTree(xml);
        benchmark::DoNotOptimize(root);
    }
    state.SetComplexityN(count);
}

// One element with n attributes, refused.
void BM_RefusedAttributes(benchmark::State &state)
{
    const int count = int(state.range(0));
    QString xml = QStringLiteral("<r");
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral(" a%1=\"%1\"").arg(i);
    xml += QStringLiteral("/>");
    for (auto _ : state) {
        try {
            ParseXmlTree(xml);
            state.SkipWithError("not refused");
        } catch (const Exception &) {
        }
    }
    state.SetComplexityN(count);
}

// n prefixed attributes in leaves of 250 under 63 levels of 4 namespace
// declarations (252 in scope, near the most allowed), each leaf using the
// outermost prefix, which the reader finds last.
void BM_PrefixedAttributesUnderNamespaces(benchmark::State &state)
{
    const int count = int(state.range(0));
    QString xml;
    for (int level = 0; level < 63; ++level) {
        xml += QStringLiteral("<e");
        for (int k = 0; k < 4; ++k)
            xml += QStringLiteral(" xmlns:p%1_%2=\"urn:%1:%2\"").arg(level).arg(k);
        xml += u'>';
    }
    QString leaf = QStringLiteral("<p0_0:leaf");
    for (int k = 0; k < 250; ++k)
        leaf += QStringLiteral(" p0_0:a%1=\"\"").arg(k);
    leaf += QStringLiteral("/>");
    xml += leaf.repeated(count / 250) + QStringLiteral("</e>").repeated(63);
    for (auto _ : state) {
        auto root = ParseXmlTree(xml);
        benchmark::DoNotOptimize(root);
    }
    state.SetComplexityN(count);
    state.SetBytesProcessed(state.iterations() * xml.size() * qint64(sizeof(QChar)));
}

} // namespace

// The argument is the number of pieces (for the whole text: pieces joined
// without separators).
BENCHMARK(BM_WholeText)->RangeMultiplier(2)->Range(2000, 32000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TextSplitByComments)->RangeMultiplier(2)->Range(2000, 32000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TextSplitByCData)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextSplitByPIs)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyAttributes)->RangeMultiplier(2)->Range(2000, 32000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PrefixedAttributesUnderNamespaces)->RangeMultiplier(2)->Range(16000, 256000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RefusedAttributes)->RangeMultiplier(2)->Range(2000, 32000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();

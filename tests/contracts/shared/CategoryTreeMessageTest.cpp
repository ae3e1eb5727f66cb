// Product category trees travel as one nested value: written into a binary
// or SOAP message (as korv sets each up) and read back by a second message,
// they come back node for node with the same ids, names and dates.

#include "CategoryTrees.h"
#include "kxCommon_Intf.h"

#include "ROBinMessage.h"
#include "ROSOAPMessage.h"

#include <gtest/gtest.h>

using namespace korv;
using namespace korv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

enum class Format { Binary, SOAP };

std::unique_ptr<TROMessage> NewMessage(Format format)
{
    if (format == Format::Binary)
        return std::make_unique<TROBinMessage>();
    auto soap = std::make_unique<TROSOAPMessage>();
    soap->SetSerializationOptions(soap->SerializationOptions() | xsoSendUntyped);
    return soap;
}

class CommonCategoryTree : public ::testing::TestWithParam<Format> {
protected:
    // Writes what `write` puts in a request, and hands a reader of that
    // request to `read`.
    template <class W, class R>
    void Travel(W &&write, R &&read)
    {
        auto message = NewMessage(GetParam());
        message->InitializeRequestMessage(nullptr, u"kxCommon"_s, u"Categories"_s, u"Send"_s);
        write(message->Serializer());
        message->Finalize();
        const QByteArray stream = message->WriteToStream();

        auto reader = NewMessage(GetParam());
        reader->ReadFromStream(stream);
        read(reader->Serializer());
        if (GetParam() == Format::Binary) {
            EXPECT_EQ(static_cast<TROBinMessage &>(*reader).BodyReader().ReadRemaining(), 0);
        }
    }
};

} // namespace

TEST_P(CommonCategoryTree, DateTimeNodesComeBackWhole)
{
    // The structure answers carry a list of root nodes.
    kxProductCategory4Array roots;
    roots.Add(ThreeLevelTree<kxProductCategory4>(1));
    roots.Add(ThreeLevelTree<kxProductCategory4>(2));
    roots.GetItems(1)->CreateDate = ToDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

    std::unique_ptr<kxProductCategory4Array> back;
    std::unique_ptr<kxProductCategory4> single;
    Travel(
        [&](TROSerializer &s) {
            s.WriteArray(u"ProductCategories", &roots, kxProductCategory4Array::ClassInfo);
            s.WriteStruct(u"Category", roots.GetItems(0), kxProductCategory4::ClassInfo);
        },
        [&](TROSerializer &s) {
            s.ReadArrayAs(u"ProductCategories", kxProductCategory4Array::ClassInfo, back);
            s.ReadStructAs(u"Category", kxProductCategory4::ClassInfo, single);
        });

    ASSERT_TRUE(back);
    ASSERT_EQ(back->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList sent = DumpTree(*roots.GetItems(i));
        ASSERT_EQ(sent.size(), 5);
        EXPECT_EQ(DumpTree(*back->GetItems(i)), sent);
    }
    ASSERT_TRUE(single);
    EXPECT_EQ(DumpTree(*single), DumpTree(*roots.GetItems(0)));
    // The dates are the same TDateTime values, not only the same text.
    const kxProductCategory4 *grandchild =
        back->GetItems(0)->GetCategories()->GetItems(0)->GetCategories()->GetItems(1);
    EXPECT_EQ(grandchild->CategoryId, 101);
    EXPECT_EQ(grandchild->ParentCategoryId, 10);
    EXPECT_EQ(grandchild->CreateDate, NodeDate(101, 8));
    EXPECT_EQ(grandchild->UpdateDate, NodeDate(101, 17));
}

TEST_P(CommonCategoryTree, TextDateNodesKeepTheirDatesAsText)
{
    auto tree = ThreeLevelTree<kxProductCategory2>();
    std::unique_ptr<kxProductCategory2> back;
    Travel([&](TROSerializer &s) { s.WriteStruct(u"Category", tree.get(), kxProductCategory2::ClassInfo); },
           [&](TROSerializer &s) { s.ReadStructAs(u"Category", kxProductCategory2::ClassInfo, back); });
    ASSERT_TRUE(back);
    EXPECT_EQ(DumpTree(*back), DumpTree(*tree));
    EXPECT_EQ(back->GetCategories()->GetItems(0)->GetCategories()->GetItems(0)->UpdateDate,
              u"12/17/2021 5:06:07 PM"_s);
}

INSTANTIATE_TEST_SUITE_P(, CommonCategoryTree, ::testing::Values(Format::Binary, Format::SOAP),
                         [](const auto &info) {
                             return std::string(info.param == Format::Binary ? "Binary" : "SOAP");
                         });

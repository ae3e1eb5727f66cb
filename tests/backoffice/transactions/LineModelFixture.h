/*
 * Gives each test a fresh line model over the scheduling fixture's data, with a fake in place of
 * the user. The fake records each question and answers at once with TickBoxes where an answer is
 * wanted, so a test sets that flag first and reads the records afterwards.
 */
#pragma once

// The line model over the demo company, its questions answered by a fake.

#include "QBDemoCompany.h"
#include "SchedulingFixture.h"
#include "uQBInventoryItems.h"
#include "uTransactionLines.h"

namespace korv::test {

namespace demo = korv::testsvc::qbdemo;

class TFakeLinePrompts : public ITransactionLinePrompts {
public:
    QStringList Warnings;   // content, then details
    int TaxNotices = 0;
    int UpcsNotFound = 0;
    bool TickBoxes = false;
    bool InsufficientInventory(const QString &content, const QString &details) override
    {
        Warnings << content << details;
        return TickBoxes;
    }
    bool TaxCodesChanged() override
    {
        ++TaxNotices;
        return TickBoxes;
    }
    void UpcNotFound() override { ++UpcsNotFound; }
};

class LineModelTest : public SchedulingDataTest {
protected:
    void SetUp() override
    {
        SchedulingDataTest::SetUp();
        m_model = std::make_unique<TTransactionLineModel>(*m_data);
        m_model->SetPrompts(&m_linePrompts);
    }
    void TearDown() override
    {
        // The model was built on the base fixture's data, so it goes before the base tears down.
        m_model.reset();
        SchedulingDataTest::TearDown();
    }
    const TQBInventoryItem &Item(const char *listId)
    {
        // An item missing from the cache throws with its id, so a test fails there by name instead
        // of following a null pointer.
        const TQBInventoryItem *item = m_model->CachedItem(QString::fromLatin1(listId));
        if (!item)
            throw std::runtime_error(std::string("not cached: ") + listId);
        return *item;
    }
    TTransactionLineModel &Lines() { return *m_model; }
    const TTransactionLine &Line(int row) const { return m_model->Line(row); }

    std::unique_ptr<TTransactionLineModel> m_model;
    TFakeLinePrompts m_linePrompts;
};

} // namespace korv::test
